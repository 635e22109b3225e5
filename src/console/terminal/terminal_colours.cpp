// The sixteen PC text colours on the terminal: the terminal's colour
// numbers for each, the VGA palette loaded into the terminal where it can
// take one, and elsewhere the palette fade imitated by drawing cells in
// darker terminal colours.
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
    Eight,    // the eight colours, bold for bright foregrounds
    Sixteen,  // foreground 0-15, background 0-7
};

Scheme scheme = Scheme::Mono;
// How the console's palette reaches the terminal, where it can take new
// colour values (a fade is then exact).
enum class PaletteWay : uint8_t {
    None,     // it cannot: a fade is imitated
    Library,  // through the library, for all sixteen colours
    // Sent by hand (as everything the writer draws): the Linux console
    // counts eight colours and shows bright ones as bold, which take palette
    // entries 8-15; the library would only set 0-7.
    Direct,
};
PaletteWay paletteWay = PaletteWay::None;
bool paletteSent = false;
FadeDepth fadeDepth = FadeDepth::TextColours;

// What the terminal was last given, per text colour.
DacEntry sent[16];
bool sentValid[16];

// The imitated fade: active while the palette differs from the default.
bool fadeActive = false;
TextColourMap fadeMap{};

// The 256-colour fade is taken where the terminal had the colour pairs
// for it as the library counts them: the 128 fixed ones and two steps' worth.
constexpr int FadePairsNeeded = 129 + 2 * 128;

short Scale(uint8_t component) { return static_cast<short>((component * 1000 + 31) / 63); }

TermLook LookFor(int fg, int bg) {
    TermLook look;
    switch (scheme) {
    case Scheme::Sixteen:
        look.Fg = static_cast<int16_t>(AnsiColour(fg));
        look.Bg = static_cast<int16_t>(AnsiColour(bg));
        break;
    case Scheme::Eight:
        // White on black too in explicit colours: the terminal's own may differ.
        look.Fg = static_cast<int16_t>(AnsiColour(fg) & 7);
        look.Bg = static_cast<int16_t>(AnsiColour(bg));
        look.Flags = fg >= 8 ? LookBold : 0;
        break;
    case Scheme::Mono:
        look.Flags = static_cast<uint8_t>((bg != 0 ? LookReverse : 0) | (fg >= 8 ? LookBold : 0));
        break;
    }
    return look;
}

}  // namespace

void StartColours() {
    if (!has_colors() || start_color() == ERR) {
        scheme = Scheme::Mono;
        return;
    }
    if (COLORS >= 16 && COLOR_PAIRS > 128) {
        scheme = Scheme::Sixteen;
        // The window outside the 80x25 screen in the terminal's own colours;
        // this also keeps the bottom row when the library ends.
        use_default_colors();
    } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
        scheme = Scheme::Eight;
        assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    } else {
        scheme = Scheme::Mono;
        return;
    }
    if (can_change_color() && initialize_color != nullptr && !hue_lightness_saturation) {
        if (scheme == Scheme::Sixteen)
            paletteWay = PaletteWay::Library;
        else if (COLORS == 8)
            paletteWay = PaletteWay::Direct;
    }
    bool paletteMode = paletteWay != PaletteWay::None;
    int pairLimit = std::min(COLOR_PAIRS, 32767);
    fadeDepth = !paletteMode && COLORS >= 256 && pairLimit >= FadePairsNeeded ? FadeDepth::Xterm256
                                                                             : FadeDepth::TextColours;
    ForgetSentPalette();
}

void ForgetSentPalette() {
    for (bool& valid : sentValid) valid = false;
    PaletteDirty = true;
}

bool SyncPalette(std::string& out) {
    if (scheme == Scheme::Mono) return false;
    if (paletteWay != PaletteWay::None) {
        for (int c = 0; c < 16; ++c) {
            DacEntry dac = Palette[TextColourDacIndex[c]];
            if (sentValid[c] && std::memcmp(&dac, &sent[c], sizeof dac) == 0) continue;
            short ansi = static_cast<short>(AnsiColour(c));
            out += CapabilityText(tiparm(initialize_color, ansi, Scale(dac.Red), Scale(dac.Green), Scale(dac.Blue)));
            paletteSent = true;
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
    fadeMap = map;
    fadeActive = true;
    return true;
}

TermLook CellLook(uint8_t attr) {
    // The blink bit is not shown: a PC shows it as blinking or as a bright
    // background depending on its mode, and nothing here sets it.
    int fg = attr & 0x0F;
    int bg = (attr >> 4) & 0x07;
    if (fadeActive) {
        if (fadeDepth == FadeDepth::Xterm256) {
            TermLook look;
            look.Fg = static_cast<int16_t>(fadeMap.Fg[fg]);
            look.Bg = static_cast<int16_t>(fadeMap.Bg[bg]);
            return look;
        }
        fg = fadeMap.Fg[fg];
        bg = fadeMap.Bg[bg];
    }
    return LookFor(fg, bg);
}

TermLook WindowLook() {
    TermLook look;
    if (scheme == Scheme::Eight) {
        // The library's colour pair 0 there, as the terminal's default colours.
        look.Fg = COLOR_WHITE;
        look.Bg = COLOR_BLACK;
    }
    return look;
}

void ColoursAtExit() {
    // The library blanks the bottom row at exit unless default colours are
    // in use; the screen stays as drawn.
    if (scheme == Scheme::Eight) use_default_colors();
}

void ColoursAfterEndwin() {
    // The terminal's own palette back, where it was changed.
    if (paletteSent && orig_colors != nullptr) SendToTerminal(orig_colors);
    paletteSent = false;
}
