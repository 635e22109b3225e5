#include "console/colour_quantise.h"

#include <climits>

#include "console/vga_palette.h"

namespace {

constexpr int CubeLevels[6] = {0, 95, 135, 175, 215, 255};

struct Rgb {
    int Red, Green, Blue;
};

Rgb ToRgb(DacEntry colour) {
    return {DacTo8Bit(colour.Red), DacTo8Bit(colour.Green), DacTo8Bit(colour.Blue)};
}

// Squared distance, green weighted most and red least, as the eye does.
int Distance(Rgb a, Rgb b) {
    int r = a.Red - b.Red, g = a.Green - b.Green, bl = a.Blue - b.Blue;
    return 2 * r * r + 4 * g * g + 3 * bl * bl;
}

Rgb Xterm256Rgb(int index) {
    if (index >= 232) {
        int grey = 8 + 10 * (index - 232);
        return {grey, grey, grey};
    }
    int cube = index - 16;
    return {CubeLevels[cube / 36], CubeLevels[(cube / 6) % 6], CubeLevels[cube % 6]};
}

}  // namespace

int AnsiColour(int pcColour) {
    return (pcColour & 0x0A) | ((pcColour & 1) << 2) | ((pcColour & 4) >> 2);
}

int DacTo8Bit(int component) { return (component * 255 + 31) / 63; }

int NearestXterm256(DacEntry colour) {
    Rgb target = ToRgb(colour);
    int best = 16, bestDistance = INT_MAX;
    for (int index = 16; index < 256; ++index) {
        int d = Distance(target, Xterm256Rgb(index));
        if (d < bestDistance) {
            best = index;
            bestDistance = d;
        }
    }
    return best;
}

int NearestTextColour(DacEntry colour, int count) {
    Rgb target = ToRgb(colour);
    int best = 0, bestDistance = INT_MAX;
    for (int c = 0; c < count; ++c) {
        int d = Distance(target, ToRgb(VgaTextColours[c]));
        if (d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

bool IsDefaultTextPalette(const DacEntry* palette) {
    for (int c = 0; c < 16; ++c) {
        const DacEntry& is = palette[TextColourDacIndex[c]];
        const DacEntry& was = VgaTextColours[c];
        if (is.Red != was.Red || is.Green != was.Green || is.Blue != was.Blue) return false;
    }
    return true;
}

TextColourMap FadedTextColours(const DacEntry* palette, FadeDepth depth) {
    TextColourMap map{};
    for (int c = 0; c < 16; ++c) {
        DacEntry shown = palette[TextColourDacIndex[c]];
        if (depth == FadeDepth::Xterm256) {
            // A colour that has not changed step yet stays the terminal's own,
            // so that a fade's first steps redraw only what they darken.
            int index = NearestXterm256(shown);
            if (index == NearestXterm256(VgaTextColours[c])) index = AnsiColour(c);
            map.Fg[c] = static_cast<uint8_t>(index);
            if (c < 8) map.Bg[c] = static_cast<uint8_t>(index);
        } else {
            map.Fg[c] = static_cast<uint8_t>(NearestTextColour(shown, 16));
            if (c < 8) map.Bg[c] = static_cast<uint8_t>(NearestTextColour(shown, 8));
        }
    }
    return map;
}

bool SameColourMap(const TextColourMap& a, const TextColourMap& b) {
    for (int c = 0; c < 16; ++c)
        if (a.Fg[c] != b.Fg[c]) return false;
    for (int c = 0; c < 8; ++c)
        if (a.Bg[c] != b.Bg[c]) return false;
    return true;
}
