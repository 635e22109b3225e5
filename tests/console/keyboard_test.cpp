/*
 * Scripts keys, breaks and tones against a virtual clock, then checks what the program receives,
 * when, and how it ends. Input is queued first, since the clock stands still until a waiting call
 * moves it.
 */
#include "console_fixture.h"

using KeyboardTest = ConsoleTest;

TEST_F(KeyboardTest, KeysArriveInOrderAndPauseAdvancesTheVirtualClock) {
    // Queued first but due at 100 ms, so the 'a' typed at time 0 still comes out ahead.
    HeadlessTypeAt(100, "b");
    HeadlessType("a");
    EXPECT_TRUE(KeyWaiting());
    EXPECT_EQ(GetKey(), 'a');
    EXPECT_FALSE(KeyWaiting());
    EXPECT_EQ(HeadlessNowUs(), 0);
    EXPECT_EQ(GetKey(), 'b');
    EXPECT_EQ(HeadlessNowUs(), 100000) << "GetKey waits until the key is typed";
    Pause(75);
    EXPECT_EQ(HeadlessNowUs(), 175000);
    // With the script empty this wait could never end, so it throws.
    EXPECT_THROW(GetKey(), ScriptExhausted);
}

TEST_F(KeyboardTest, KeysTypedDuringAPauseWait) {
    HeadlessTypeAt(10, "xy");
    Pause(50);
    EXPECT_TRUE(KeyWaiting());
    EXPECT_EQ(GetKey(), 'x');
    EXPECT_EQ(GetKey(), 'y');
    EXPECT_EQ(HeadlessNowUs(), 50000);
}

TEST_F(KeyboardTest, RetraceWaitsForTheNextFrame) {
    WaitForRetrace();
    EXPECT_EQ(HeadlessNowUs(), FrameMicroseconds);
    // Moves 1 ms into the second frame; the next wait covers just the remainder.
    Pause(1);
    WaitForRetrace();
    EXPECT_EQ(HeadlessNowUs(), 2 * FrameMicroseconds);
}

TEST_F(KeyboardTest, CtrlBreakDiscardsKeysWritesCaretCAndEndsWith255) {
    HeadlessType("abc");
    HeadlessBreakAt(20);
    MoveCursor(1, 5);
    // The break at 20 ms falls inside this pause, which ends the program early.
    int status = EndStatusOf([] { Pause(30); });
    EXPECT_EQ(status, 255);
    EXPECT_EQ(ScreenRowTrimmed(5), "^C");
    EXPECT_EQ(CursorRow(), 6);
    EXPECT_TRUE(KeyQueueEmpty());
}

TEST_F(KeyboardTest, SpeakerIgnoresLowFrequencies) {
    ToneOn(440);
    Pause(10);
    ToneOn(18);
    ToneOn(0);
    Pause(5);
    ToneOff();
    // The 18 and 0 Hz calls at 10 ms add no entry; ToneOff logs 0 Hz at 10 + 5 = 15 ms.
    ASSERT_EQ(HeadlessTones.size(), 2u);
    EXPECT_EQ(HeadlessTones[0].Hz, 440);
    EXPECT_EQ(HeadlessTones[1].Hz, 0);
    EXPECT_EQ(HeadlessTones[1].AtUs, 15000);
}

TEST_F(KeyboardTest, RuntimeErrorReportsThreeDigitsAndExits) {
    MoveCursor(1, 10);
    int status = EndStatusOf([] { RuntimeError(5, "Close(Alex.APP)"); });
    EXPECT_EQ(status, 5);
    EXPECT_EQ(ScreenRowTrimmed(10), "Runtime error 005 at Close(Alex.APP).");
    EXPECT_EQ(CursorRow(), 11);
}
