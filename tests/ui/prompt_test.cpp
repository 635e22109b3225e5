#include "ui/prompt.h"

#include <string>

#include "console_fixture.h"

namespace {

using PromptTest = ConsoleTest;

const std::string PromptText = "Press eNTER to continue!";

// The word "eNTER" as row 23 shows it (columns 34-38).
std::string Word() { return ScreenRowText(23).substr(33, 5); }

struct FrameCase {
    int KeyAtMs;      // when the ending key is typed
    const char* Word;  // what the last frame drawn left in place of "eNTER"
    int EndsAtMs;     // the prompt notices the key at the next frame
};

// Frame k is drawn at 200k ms; the cycle restarts with the plain text at
// 1600 ms and frame 1 comes again at 1800 ms.
const FrameCase FrameCases[] = {
    {250, "EnTER", 400},   {450, "ENtER", 600},   {650, "ENTeR", 800},
    {850, "ENTEr", 1000},  {1050, "ENTeR", 1200}, {1250, "ENtER", 1400},
    {1450, "EnTER", 1600}, {1650, "eNTER", 1800}, {1850, "EnTER", 2000},
    {2450, "ENTEr", 2600}, {3250, "eNTER", 3400},
};

}  // namespace

TEST_F(PromptTest, TheLetterRunsThroughTheWordFrameByFrame) {
    for (const FrameCase& c : FrameCases) {
        SCOPED_TRACE("key at " + std::to_string(c.KeyAtMs) + " ms");
        HeadlessReset();
        StartConsole();
        MoveCursor(1, 1);
        PutText("top");
        MoveCursor(1, 25);
        PutText("bottom");
        MoveCursor(1, 20);
        HeadlessTypeAt(c.KeyAtMs, "x");

        PressEnterPrompt();

        EXPECT_EQ(HeadlessNowMs(), c.EndsAtMs);
        EXPECT_EQ(ScreenRowTrimmed(23), std::string(27, ' ') + "Press " + c.Word + " to continue!");
        for (int column = 28; column < 28 + static_cast<int>(PromptText.size()); ++column)
            EXPECT_EQ(AttrAt(column, 23), 0x0F) << "column " << column;
        EXPECT_FALSE(KeyWaiting()) << "the key is consumed";
        EXPECT_EQ(TextAttr & 0x0F, 15) << "the prompt leaves white set";
        // Restarting the cycle breaks the line on row 23, which never scrolls.
        EXPECT_EQ(ScreenRowTrimmed(1), "top");
        EXPECT_EQ(ScreenRowTrimmed(25), "bottom");
        EXPECT_EQ(ScreenRowTrimmed(24), "");
    }
}

TEST_F(PromptTest, AKeyTypedBeforehandEndsItAfterTheFirstPause) {
    HeadlessType("\r");
    PressEnterPrompt();
    EXPECT_EQ(HeadlessNowMs(), 200);
    EXPECT_EQ(Word(), "eNTER") << "no frame is drawn";
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 24);
    EXPECT_FALSE(KeyWaiting());
}

TEST_F(PromptTest, OfAnExtendedKeyOnlyTheFirstByteIsTaken) {
    HeadlessTypeAt(300, ExtendedKey(72));
    PressEnterPrompt();
    EXPECT_EQ(HeadlessNowMs(), 400);
    ASSERT_TRUE(KeyWaiting());
    EXPECT_EQ(GetKey(), 72) << "the scan code stays for the next reader";
    EXPECT_FALSE(KeyWaiting());
}

TEST_F(PromptTest, OnTheBottomRowTheLineBreakScrollsTheScreenFirst) {
    MoveCursor(1, 2);
    PutText("second");
    MoveCursor(1, 24);
    PutText("row 24");
    MoveCursor(1, 25);
    PutText("row 25");
    HeadlessType("a");

    PressEnterPrompt();

    EXPECT_EQ(ScreenRowTrimmed(1), "second");
    EXPECT_EQ(ScreenRowTrimmed(23), "row 24" + std::string(21, ' ') + PromptText);
    EXPECT_EQ(ScreenRowTrimmed(24), "row 25");
    EXPECT_EQ(ScreenRowTrimmed(25), "");
}
