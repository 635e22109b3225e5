#include "console/vga_palette.h"

// The sixteen colours of the VGA text palette, 6-bit DAC values.
const DacEntry VgaTextColours[16] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

// The default 256-entry table as a VGA BIOS loads it in text mode: the
// attribute controller maps the sixteen text colours to these indices.
const uint8_t TextColourDacIndex[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

DacEntry DefaultDacEntry(int index) {
    // Indices 0-63 hold the EGA-compatible 2-bit-per-gun colours (rgbRGB
    // bits), of which the text colours are a subset; the rest start black.
    if (index < 0 || index > 63) return {0, 0, 0};
    auto gun = [index](int high, int low) {
        return static_cast<uint8_t>(((index >> high) & 1) * 42 + ((index >> low) & 1) * 21);
    };
    return {gun(2, 5), gun(1, 4), gun(0, 3)};
}
