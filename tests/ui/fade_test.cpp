#include "ui/fade.h"

#include <algorithm>

#include "console/vga_palette.h"
#include "console_fixture.h"

namespace {

using FadeTest = ConsoleTest;

bool SameEntry(DacEntry a, DacEntry b) { return a.Red == b.Red && a.Green == b.Green && a.Blue == b.Blue; }

uint8_t After(uint8_t start, int passes) { return static_cast<uint8_t>(std::max(start - passes, 0)); }

// A palette with dark, bright and mixed entries beside the default ones.
void LoadTestPalette() {
    WriteDac(0, {0, 0, 0});
    WriteDac(1, {63, 63, 63});
    WriteDac(2, {0, 10, 63});
    WriteDac(3, {1, 0, 2});
    WriteDac(255, {63, 0, 32});
}

}  // namespace

TEST_F(FadeTest, EveryComponentDropsOneStepPerFrameUntilBlack) {
    LoadTestPalette();
    PaletteState start;
    for (int i = 0; i < 256; ++i) start[i] = ReadDac(i);

    FadeToBlack();

    // One state is shown before the first step and one after each of the
    // 64 steps, the last of them as the text mode is reset.
    ASSERT_EQ(HeadlessPalettes.size(), 65u);
    for (int pass = 0; pass <= 64; ++pass) {
        for (int i = 0; i < 256; ++i) {
            DacEntry seen = HeadlessPalettes[pass][i];
            DacEntry expected{After(start[i].Red, pass), After(start[i].Green, pass), After(start[i].Blue, pass)};
            ASSERT_TRUE(SameEntry(seen, expected)) << "entry " << i << " after " << pass << " passes";
        }
    }
    // Brighter colours take longer: after 62 passes only the 63s are left.
    EXPECT_TRUE(SameEntry(HeadlessPalettes[62][1], {1, 1, 1}));
    EXPECT_TRUE(SameEntry(HeadlessPalettes[62][2], {0, 0, 1}));
    EXPECT_TRUE(SameEntry(HeadlessPalettes[2][3], {0, 0, 0}));
    for (int i = 0; i < 256; ++i) EXPECT_TRUE(SameEntry(HeadlessPalettes[64][i], {0, 0, 0})) << "entry " << i;

    // The text-mode reset brings the default palette back.
    for (int i = 0; i < 256; ++i) EXPECT_TRUE(SameEntry(ReadDac(i), DefaultDacEntry(i))) << "entry " << i;
}

TEST_F(FadeTest, TakesSixtyFourDisplayFrames) {
    FadeToBlack();
    EXPECT_EQ(HeadlessNowUs(), 64 * FrameMicroseconds);
    EXPECT_NEAR(HeadlessNowMs(), 914, 1);
}

TEST_F(FadeTest, TextStaysWhileItFadesAndTheResetClearsItInTheStartUpAttribute) {
    TextAttr = 0x1E;
    MoveCursor(10, 5);
    PutText("still here");
    // A Ctrl-Break half-way stops the fade where it stands.
    HeadlessBreakAt(500);
    EXPECT_EQ(EndStatusOf([] { FadeToBlack(); }), 255);
    EXPECT_EQ(ScreenRowTrimmed(5), "         still here^C");
    DacEntry white = ReadDac(TextColourDacIndex[15]);
    EXPECT_GT(white.Red, 0);
    EXPECT_LT(white.Red, 63);

    HeadlessReset();
    StartConsole();
    TextAttr = 0x1E;
    MoveCursor(10, 5);
    PutText("gone after");
    FadeToBlack();
    EXPECT_EQ(TextAttr, StartupAttr);
    for (int row = 1; row <= ScreenRows; ++row) {
        EXPECT_EQ(ScreenRowTrimmed(row), "") << "row " << row;
        EXPECT_EQ(AttrAt(1, row), StartupAttr);
    }
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 1);
}
