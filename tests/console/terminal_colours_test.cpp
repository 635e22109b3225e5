// PC colours in terminal order, and the colours an imitated palette fade
// draws with.
#include <gtest/gtest.h>

#include <set>

#include "console/colour_quantise.h"
#include "console/vga_palette.h"

namespace {

void DefaultPalette(DacEntry* palette) {
    for (int i = 0; i < 256; ++i) palette[i] = DefaultDacEntry(i);
}

// One fade step as the palette fade makes it: every component one lower.
void Darken(DacEntry* palette) {
    for (int i = 0; i < 256; ++i) {
        DacEntry& e = palette[i];
        e = {static_cast<uint8_t>(e.Red ? e.Red - 1 : 0), static_cast<uint8_t>(e.Green ? e.Green - 1 : 0),
             static_cast<uint8_t>(e.Blue ? e.Blue - 1 : 0)};
    }
}

}  // namespace

TEST(TerminalColours, PcColoursInTerminalOrder) {
    // PC: 0 black 1 blue 2 green 3 cyan 4 red 5 magenta 6 brown 7 grey;
    // terminal: 0 black 1 red 2 green 3 yellow 4 blue 5 magenta 6 cyan 7 white.
    const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(AnsiColour(pc), expected[pc]) << pc;
}

TEST(TerminalColours, NearestColoursOfKnownValues) {
    EXPECT_EQ(NearestXterm256({0, 0, 0}), 16);
    EXPECT_EQ(NearestXterm256({63, 63, 63}), 231);
    EXPECT_EQ(NearestXterm256({63, 0, 0}), 196);
    EXPECT_EQ(NearestXterm256({42, 42, 42}), 248);  // grey 168
    EXPECT_EQ(NearestXterm256({0, 0, 42}), 19);     // cube blue 175
    for (int c = 0; c < 16; ++c) EXPECT_EQ(NearestTextColour(VgaTextColours[c], 16), c) << c;
    EXPECT_EQ(NearestTextColour({0, 0, 30}, 8), 1) << "a darkened blue is still blue";
    EXPECT_EQ(NearestTextColour({63, 63, 21}, 8), 7) << "backgrounds have no yellow";
}

TEST(TerminalColours, DefaultPaletteIsRecognised) {
    DacEntry palette[256];
    DefaultPalette(palette);
    EXPECT_TRUE(IsDefaultTextPalette(palette));
    palette[TextColourDacIndex[6]].Green = 20;  // brown sits at DAC 20
    EXPECT_FALSE(IsDefaultTextPalette(palette));
    DefaultPalette(palette);
    palette[6].Green = 0;  // DAC 6 is not a text colour
    EXPECT_TRUE(IsDefaultTextPalette(palette));
}

TEST(TerminalColours, FadeDarkensInVisibleStepsToBlack) {
    for (FadeDepth depth : {FadeDepth::Xterm256, FadeDepth::TextColours}) {
        DacEntry palette[256];
        DefaultPalette(palette);
        std::set<int> greySteps;
        bool xterm = depth == FadeDepth::Xterm256;
        int black = xterm ? 16 : 0;
        TextColourMap map = FadedTextColours(palette, depth);
        // Undarkened colours are the terminal's own ones, in its order.
        for (int c = 0; c < 16; ++c) EXPECT_EQ(map.Fg[c], xterm ? AnsiColour(c) : c) << c;
        for (int pass = 0; pass < 64; ++pass) {
            Darken(palette);
            TextColourMap next = FadedTextColours(palette, depth);
            greySteps.insert(next.Fg[7]);
            map = next;
        }
        // Black itself never changes, so it stays the terminal's black.
        EXPECT_EQ(map.Fg[0], 0);
        EXPECT_EQ(map.Bg[0], 0);
        for (int c = 1; c < 16; ++c) EXPECT_EQ(map.Fg[c], black) << "colour " << c;
        for (int c = 1; c < 8; ++c) EXPECT_EQ(map.Bg[c], black) << "background " << c;
        if (depth == FadeDepth::Xterm256)
            EXPECT_GE(greySteps.size(), 8u);
        else
            EXPECT_EQ(greySteps, (std::set<int>{7, 8, 0}));
    }
}

TEST(TerminalColours, BackgroundsStayInTheEightPairColours) {
    DacEntry palette[256];
    DefaultPalette(palette);
    for (int pass = 0; pass < 64; ++pass) {
        TextColourMap map = FadedTextColours(palette, FadeDepth::TextColours);
        for (int c = 0; c < 8; ++c) EXPECT_LT(map.Bg[c], 8);
        Darken(palette);
    }
}
