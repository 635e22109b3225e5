// Code page 437 on a terminal whose locale cannot show Unicode.
#include <gtest/gtest.h>

#include "console/glyph_fallback.h"

TEST(TerminalGlyphs, FramesAndShadesUseTheLineDrawingSet) {
    struct {
        uint8_t Byte;
        char LineDrawing;
    } const cases[] = {
        {179, 'x'}, {196, 'q'}, {218, 'l'}, {191, 'k'}, {192, 'm'}, {217, 'j'},  // single frame
        {186, 'x'}, {205, 'q'}, {201, 'l'}, {187, 'k'}, {200, 'm'}, {188, 'j'},  // double frame
        {197, 'n'}, {195, 't'}, {180, 'u'}, {194, 'w'}, {193, 'v'},              // crossings
        {176, 'a'}, {177, 'a'}, {178, 'a'}, {219, '0'}, {220, '0'}, {223, '0'},  // shades, blocks
    };
    for (const auto& c : cases) EXPECT_EQ(FallbackGlyph(c.Byte).LineDrawing, c.LineDrawing) << int{c.Byte};
}

TEST(TerminalGlyphs, EveryByteHasAPrintableAsciiStandIn) {
    for (int b = 0; b < 256; ++b) {
        GlyphFallback glyph = FallbackGlyph(static_cast<uint8_t>(b));
        EXPECT_GE(glyph.Ascii, 32) << b;
        EXPECT_LE(glyph.Ascii, 126) << b;
        if (b >= 32 && b < 127) {
            EXPECT_EQ(glyph.Ascii, b);
            EXPECT_EQ(glyph.LineDrawing, '\0') << b;
        }
    }
}

TEST(TerminalGlyphs, StandInsResembleTheGlyph) {
    struct {
        uint8_t Byte;
        char Ascii;
    } const cases[] = {{196, '-'}, {179, '|'}, {218, '+'}, {205, '='}, {130, 'e'}, {154, 'U'},
                       {225, 'B'}, {241, '+'}, {255, ' '}, {0, ' '},   {24, '^'},  {16, '>'}};
    for (const auto& c : cases) EXPECT_EQ(FallbackGlyph(c.Byte).Ascii, c.Ascii) << int{c.Byte};
}
