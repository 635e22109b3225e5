// Colour arithmetic for terminals: the PC text colours in the terminal's
// colour order, and the nearest terminal colours to DAC values, which is how
// a palette fade is shown on a terminal whose palette cannot be changed.
#pragma once

#include <cstdint>

#include "console/console.h"

// The terminal (ANSI) number of PC text colour 0-15: the PC counts blue,
// green, red from bit 0, the terminal red, green, blue.
int AnsiColour(int pcColour);

// 8-bit value of a 6-bit DAC component.
int DacTo8Bit(int component);

// The xterm 256-colour index (16-255: the colour cube and the grey ramp,
// whose values every such terminal agrees on) nearest to the DAC colour.
int NearestXterm256(DacEntry colour);
// The PC text colour (0 to count-1) whose default VGA value is nearest.
int NearestTextColour(DacEntry colour, int count);

// Whether the sixteen text colours hold their VGA default values.
bool IsDefaultTextPalette(const DacEntry* palette);

enum class FadeDepth : uint8_t {
    Xterm256,     // results are xterm colour indices 16-255, or the terminal's own
                  // colour (0-15, terminal order) for a colour not darkened yet
    TextColours,  // results are PC text colours: foregrounds 0-15, backgrounds 0-7
};

// The terminal colour each text foreground and background shows as under the
// given DAC palette (256 entries).
struct TextColourMap {
    uint8_t Fg[16];
    uint8_t Bg[8];
};
TextColourMap FadedTextColours(const DacEntry* palette, FadeDepth depth);
bool SameColourMap(const TextColourMap& a, const TextColourMap& b);
