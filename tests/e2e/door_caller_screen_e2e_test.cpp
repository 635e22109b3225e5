// The door with callers whose screens are not 80x25 as they come: a
// SyncTERM with its status line (24 rows until the door hides it), and an
// 80x24 telnet window that then grows.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "bbs_client.h"
#include "vornapp_session.h"

namespace {

constexpr int Timeout = 20000;

class DoorCallerScreen : public ::testing::Test {
protected:
    void SetUp() override { options.Directory = MakeTempDirectory(); }

    void StartDoor() {
        options.DropFile = DoorDropFile(2, options.SocketFd);
        ASSERT_TRUE(client.Start(options)) << client.Error();
    }

    BbsOptions options;
    BbsClient client;
};

}  // namespace

// SyncTERM's window of 25 rows, its status line on the last: the door hides
// it for the run, the form's answers stand beside their labels, and the
// status line is back when the door ends.
TEST_F(DoorCallerScreen, ASynctermWithItsStatusLineGetsEveryRowRight) {
    options.Cterm = true;
    options.StatusType = 1;
    options.Naws = true;
    StartDoor();
    ASSERT_TRUE(client.WaitUntil([&] { return IntroPromptShown(client); }, Timeout)) << DescribeScreen(client);
    EXPECT_EQ(client.Rows(), 25);
    client.Send("\r");
    ASSERT_TRUE(WaitForMainMenu(client, Timeout)) << DescribeScreen(client);
    client.Send("\r");
    ASSERT_TRUE(client.WaitForText("BBS Name   :", Timeout)) << DescribeScreen(client);
    client.Send("The Quiet Harbor\rAlex\r");
    ASSERT_TRUE(client.WaitForText("First Name :Alex", Timeout, 12)) << DescribeScreen(client);
    EXPECT_EQ(client.Text(9, 11, 28), "BBS Name   :The Quiet Harbor");
    EXPECT_EQ(client.Text(9, 12, 16), "First Name :Alex");
    client.CloseLink();  // a hang-up: nothing is given back to a caller who is gone
    ExitResult end = client.WaitForExit(Timeout);
    EXPECT_EQ(end.Code, 129);
    EXPECT_EQ(client.StatusTypesSeen().size(), 1u);
}

// Escape at the menu, or a signal from the host: either way the caller's
// status line is back as it was.
TEST_F(DoorCallerScreen, ASynctermGetsItsStatusLineBackAtTheEnd) {
    for (bool bySignal : {false, true}) {
        BbsClient caller;
        options.Cterm = true;
        options.StatusType = 1;
        options.DropFile = DoorDropFile(2, options.SocketFd);
        ASSERT_TRUE(caller.Start(options)) << caller.Error();
        ASSERT_TRUE(caller.WaitUntil([&] { return IntroPromptShown(caller); }, Timeout)) << DescribeScreen(caller);
        caller.Send("\r");
        ASSERT_TRUE(WaitForMainMenu(caller, Timeout)) << DescribeScreen(caller);
        if (bySignal)
            kill(caller.Pid(), SIGTERM);
        else
            caller.Send("\033");  // Escape: the program ends
        ExitResult end = caller.WaitForExit(Timeout);
        EXPECT_FALSE(end.TimedOut);
        if (!bySignal) {
            EXPECT_EQ(end.Code, 0);
        }
        // WaitForExit has read the link up to its end: the last status type
        // is in.
        EXPECT_EQ(caller.StatusType(), 1) << (bySignal ? "a signal" : "Escape");
        ASSERT_EQ(caller.StatusTypesSeen().size(), 2u) << (bySignal ? "a signal" : "Escape");
        EXPECT_EQ(caller.StatusTypesSeen()[0], "0$~");
        EXPECT_EQ(caller.StatusTypesSeen()[1], "1$~");
    }
}

// An 80x24 telnet window: the notice, then the program once it grows.
TEST_F(DoorCallerScreen, An80x24TelnetCallerWhoGrowsGetsTheProgram) {
    options.Rows = 24;
    options.Naws = true;
    StartDoor();
    ASSERT_TRUE(client.WaitForText("80 columns and 25 rows.", Timeout)) << DescribeScreen(client);
    EXPECT_TRUE(client.ScreenContains("This one has 80 columns and 24 rows."));
    client.Resize(80, 25);
    ASSERT_TRUE(client.WaitUntil([&] { return IntroPromptShown(client); }, Timeout)) << DescribeScreen(client);
    EXPECT_FALSE(client.ScreenContains("80 columns and 25 rows."));
    client.Send("\r");
    ASSERT_TRUE(WaitForMainMenu(client, Timeout)) << DescribeScreen(client);
    client.Send("\033");
    EXPECT_EQ(client.WaitForExit(Timeout).Code, 0);
}
