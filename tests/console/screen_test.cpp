#include "console_fixture.h"

using ScreenTest = ConsoleTest;

TEST_F(ScreenTest, WritesWrapAfterColumn80AndScrollWhenLeavingRow25) {
    MoveCursor(79, 1);
    PutText("abc");
    EXPECT_EQ(CharAt(79, 1), 'a');
    EXPECT_EQ(CharAt(80, 1), 'b');
    EXPECT_EQ(CharAt(1, 2), 'c');
    EXPECT_EQ(CursorColumn(), 2);
    EXPECT_EQ(CursorRow(), 2);

    // Writing the last cell scrolls at once.
    MoveCursor(1, 1);
    PutText("top");
    MoveCursor(80, 25);
    SetBackground(1);
    PutChar('z');
    EXPECT_EQ(CharAt(80, 24), 'z');
    EXPECT_EQ(ScreenRowTrimmed(1), "c") << ScreenDump();
    EXPECT_EQ(ScreenRowTrimmed(25), "");
    EXPECT_EQ(AttrAt(1, 25), 0x17) << "the new bottom row is blank in TextAttr";
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 25);
}

TEST_F(ScreenTest, PutLineBreaksAndScrolls) {
    MoveCursor(5, 25);
    PutLine("x");
    EXPECT_EQ(CharAt(5, 24), 'x');
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 25);
    MoveCursor(1, 3);
    PutLine();
    EXPECT_EQ(CursorRow(), 4);
}

TEST_F(ScreenTest, AttributeRules) {
    struct Case {
        uint8_t before;
        bool foreground;
        int colour;
        uint8_t after;
    } cases[] = {
        {0x07, true, 14, 0x0E},  {0x97, true, 2, 0x12},   {0x1F, true, 0, 0x10},
        {0x07, false, 9, 0x17},  {0x87, false, 8, 0x87},  {0x7F, false, 4, 0x4F},
        {0x0E, false, 15, 0x7E},
    };
    for (const Case& c : cases) {
        TextAttr = c.before;
        if (c.foreground)
            SetForeground(c.colour);
        else
            SetBackground(c.colour);
        EXPECT_EQ(TextAttr, c.after) << std::hex << int(c.before) << (c.foreground ? " fg " : " bg ")
                                     << std::dec << c.colour;
    }
}

TEST_F(ScreenTest, ClearingUsesTextAttrAndMoveIgnoresOffScreen) {
    TextAttr = 0x1E;
    ClearScreen();
    EXPECT_EQ(AttrAt(80, 25), 0x1E);
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 1);
    MoveCursor(3, 2);
    PutText("hello");
    MoveCursor(5, 2);
    TextAttr = 0x40;
    ClearToLineEnd();
    EXPECT_EQ(ScreenRowTrimmed(2), "  he");
    EXPECT_EQ(AttrAt(4, 2), 0x1E);
    EXPECT_EQ(AttrAt(5, 2), 0x40);
    EXPECT_EQ(AttrAt(80, 2), 0x40);
    EXPECT_EQ(CursorColumn(), 5);
    for (auto [c, r] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 26}}) {
        MoveCursor(c, r);
        EXPECT_EQ(CursorColumn(), 5);
        EXPECT_EQ(CursorRow(), 2);
    }
}

TEST_F(ScreenTest, ResetTextModeRestoresPaletteScreenAndAttribute) {
    PutText("text");
    TextAttr = 0x4E;
    WriteDac(1, {1, 2, 3});
    ResetTextMode();
    EXPECT_EQ(TextAttr, StartupAttr);
    EXPECT_EQ(ScreenRowTrimmed(1), "");
    EXPECT_EQ(AttrAt(1, 1), 0x07);
    EXPECT_EQ(ReadDac(1).Blue, 42);
    EXPECT_EQ(CursorColumn(), 1);
}
