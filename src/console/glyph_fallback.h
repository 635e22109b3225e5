// How a code page 437 character is shown on a terminal that cannot show its
// Unicode glyph (a locale other than UTF-8).
#pragma once

#include <cstdint>

struct GlyphFallback {
    // The line-drawing set's letter for the glyph (VT100 alternate character
    // set: 'q' horizontal line, 'x' vertical line, 'l' upper left corner...),
    // or 0 when that set has nothing like it.
    char LineDrawing;
    // A printable ASCII character (32-126) that stands for it.
    char Ascii;
};

GlyphFallback FallbackGlyph(uint8_t character);
