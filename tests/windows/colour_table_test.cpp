// The palette as the console's colour table.
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/vga_palette.h"
#include "console/windows/windows_colour_table.h"

TEST(WindowsColourTable, TheVgaPaletteInTheConsolesOrder) {
    DacEntry palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = DefaultDacEntry(i);
    uint32_t table[16];
    ColourTableOf(palette, table);
    // COLORREF is 0x00BBGGRR; colour 1 is the PC's blue, 4 its red, 6 brown.
    EXPECT_EQ(table[0], 0x000000u);
    EXPECT_EQ(table[1], 0xAA0000u);
    EXPECT_EQ(table[4], 0x0000AAu);
    EXPECT_EQ(table[6], 0x0055AAu);
    EXPECT_EQ(table[7], 0xAAAAAAu);
    EXPECT_EQ(table[8], 0x555555u);
    EXPECT_EQ(table[14], 0x55FFFFu);
    EXPECT_EQ(table[15], 0xFFFFFFu);
    EXPECT_TRUE(ColourTableUsable(table));
}

TEST(WindowsColourTable, TheFadeTakesEachTextColoursOwnRegister) {
    DacEntry palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = DefaultDacEntry(i);
    // Brown and the bright colours live at registers 20 and 56-63.
    palette[20] = {21, 10, 0};
    palette[63] = {32, 32, 32};
    palette[6] = {63, 63, 63};  // not a text colour's register
    uint32_t table[16];
    ColourTableOf(palette, table);
    EXPECT_EQ(table[6], 0x002855u);
    EXPECT_EQ(table[15], 0x828282u);
    for (int i = 0; i < 256; ++i) palette[i] = {0, 0, 0};
    ColourTableOf(palette, table);
    EXPECT_FALSE(ColourTableUsable(table)) << "all black reads as no table at all";
}
