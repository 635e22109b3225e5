// The sixteen PC text colours on the terminal: colour pairs, the VGA
// palette loaded into the terminal where it can take one, and elsewhere the
// palette fade imitated by drawing cells in darker terminal colours.
#include <algorithm>
#include <cstring>

#include <term.h>

#include "console/colour_quantise.h"
#include "console/console.h"
#include "console/terminal/terminal.h"
#include "console/vga_palette.h"

namespace {

enum class Scheme : uint8_t {
    Mono,     // no colours: reverse for backgrounds, bold for bright
    Eight,    // pairs of the eight colours, bold for bright foregrounds
    Sixteen,  // 128 pairs: foreground 0-15, background 0-7
};

Scheme scheme = Scheme::Mono;
// How the console's palette reaches the terminal, where it can take new
// colour values (a fade is then exact).
enum class PaletteWay : uint8_t {
    None,     // it cannot: a fade is imitated
    Library,  // through the library, for all sixteen colours
    // Sent by hand: the Linux console counts eight colours and shows bright
    // ones as bold, which take palette entries 8-15; the library would only
    // set 0-7.
    Direct,
};
PaletteWay paletteWay = PaletteWay::None;
bool directPaletteSent = false;
FadeDepth fadeDepth = FadeDepth::TextColours;

// What the terminal was last given, per text colour.
DacEntry sent[16];
bool sentValid[16];

// The imitated fade: active while the palette differs from the default.
bool fadeActive = false;
TextColourMap fadeMap{};

// Pairs for the 256-colour fade, made on demand after the 128 fixed ones.
constexpr int FirstFadePair = 129;
short fadePairs[256][256];
int nextFadePair = FirstFadePair;
int pairLimit = 0;

short EightPair(int ansiFg, int ansiBg) {
    // Pair 0 is white on black (assumed default colours).
    return static_cast<short>(ansiBg * 8 + (ansiFg ^ 7));
}

short SixteenPair(int fg, int bg) { return static_cast<short>(1 + bg * 16 + fg); }

short FadePair(int fg, int bg) {
    short& pair = fadePairs[fg][bg];
    if (pair == 0) {
        pair = static_cast<short>(nextFadePair++);
        init_pair(pair, static_cast<short>(fg), static_cast<short>(bg));
    }
    return pair;
}

void ForgetFadePairs() {
    std::memset(fadePairs, 0, sizeof fadePairs);
    nextFadePair = FirstFadePair;
}

short Scale(uint8_t component) { return static_cast<short>((component * 1000 + 31) / 63); }

void LookFor(int fg, int bg, attr_t& attrs, short& pair) {
    switch (scheme) {
    case Scheme::Sixteen:
        attrs = A_NORMAL;
        pair = SixteenPair(fg, bg);
        break;
    case Scheme::Eight:
        attrs = fg >= 8 ? A_BOLD : A_NORMAL;
        pair = EightPair(AnsiColour(fg) & 7, AnsiColour(bg));
        break;
    case Scheme::Mono:
        attrs = (bg != 0 ? A_REVERSE : A_NORMAL) | (fg >= 8 ? A_BOLD : A_NORMAL);
        pair = 0;
        break;
    }
}

}  // namespace

void StartColours() {
    if (!has_colors() || start_color() == ERR) {
        scheme = Scheme::Mono;
        return;
    }
    if (COLORS >= 16 && COLOR_PAIRS > 128) {
        scheme = Scheme::Sixteen;
        // Pair 0 (the window outside the 80x25 screen) in the terminal's own
        // colours; this also keeps the bottom row when the library ends.
        use_default_colors();
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < 16; ++fg)
                init_pair(SixteenPair(fg, bg), static_cast<short>(AnsiColour(fg)),
                          static_cast<short>(AnsiColour(bg)));
    } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
        scheme = Scheme::Eight;
        assume_default_colors(COLOR_WHITE, COLOR_BLACK);
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < 8; ++fg)
                if (EightPair(fg, bg) != 0)
                    init_pair(EightPair(fg, bg), static_cast<short>(fg), static_cast<short>(bg));
    } else {
        scheme = Scheme::Mono;
        return;
    }
    if (can_change_color()) {
        if (scheme == Scheme::Sixteen)
            paletteWay = PaletteWay::Library;
        else if (COLORS == 8 && initialize_color != nullptr && !hue_lightness_saturation)
            paletteWay = PaletteWay::Direct;
    }
    bool paletteMode = paletteWay != PaletteWay::None;
    pairLimit = std::min(COLOR_PAIRS, 32767);
    fadeDepth = !paletteMode && COLORS >= 256 && pairLimit >= FirstFadePair + 2 * 128
                    ? FadeDepth::Xterm256
                    : FadeDepth::TextColours;
    ForgetSentPalette();
}

void ForgetSentPalette() {
    for (bool& valid : sentValid) valid = false;
    PaletteDirty = true;
}

bool SyncPalette() {
    if (scheme == Scheme::Mono) return false;
    if (paletteWay != PaletteWay::None) {
        for (int c = 0; c < 16; ++c) {
            DacEntry dac = Palette[TextColourDacIndex[c]];
            if (sentValid[c] && std::memcmp(&dac, &sent[c], sizeof dac) == 0) continue;
            short ansi = static_cast<short>(AnsiColour(c));
            if (paletteWay == PaletteWay::Library) {
                init_color(ansi, Scale(dac.Red), Scale(dac.Green), Scale(dac.Blue));
            } else {
                SendToTerminal(tiparm(initialize_color, ansi, Scale(dac.Red), Scale(dac.Green),
                                      Scale(dac.Blue)));
                directPaletteSent = true;
            }
            sent[c] = dac;
            sentValid[c] = true;
        }
        return false;
    }
    if (IsDefaultTextPalette(Palette)) {
        bool wasActive = fadeActive;
        fadeActive = false;
        return wasActive;
    }
    TextColourMap map = FadedTextColours(Palette, fadeDepth);
    if (fadeActive && SameColourMap(map, fadeMap)) return false;  // same step on screen
    // Every cell is drawn again with this step's pairs, so old ones may go.
    if (fadeDepth == FadeDepth::Xterm256 && nextFadePair + 128 > pairLimit) ForgetFadePairs();
    fadeMap = map;
    fadeActive = true;
    return true;
}

void CellLook(uint8_t attr, attr_t& attrs, short& pair) {
    // The blink bit is not shown: a PC shows it as blinking or as a bright
    // background depending on its mode, and nothing here sets it.
    int fg = attr & 0x0F;
    int bg = (attr >> 4) & 0x07;
    if (fadeActive) {
        if (fadeDepth == FadeDepth::Xterm256) {
            attrs = A_NORMAL;
            pair = FadePair(fadeMap.Fg[fg], fadeMap.Bg[bg]);
            return;
        }
        fg = fadeMap.Fg[fg];
        bg = fadeMap.Bg[bg];
    }
    LookFor(fg, bg, attrs, pair);
}

void ColoursAtExit() {
    // The library blanks the bottom row at exit unless default colours are
    // in use; the screen stays as drawn.
    if (scheme == Scheme::Eight) use_default_colors();
}

void ColoursAfterEndwin() {
    // The library gives the terminal its own palette back only for what it
    // set itself.
    if (directPaletteSent && orig_colors != nullptr) SendToTerminal(orig_colors);
    directPaletteSent = false;
}
