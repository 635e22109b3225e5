// Ending from outside: a signal or a hang-up while the menu waits must end
// the program promptly and leave the terminal in its usual modes.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <string>

#include "vornapp_session.h"

namespace {

constexpr int Timeout = 20000;

TEST(SignalsE2e, EndTheProgramWithTheTerminalRestored) {
    for (int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV}) {
        SCOPED_TRACE(strsignal(signal));
        PtyTerminal term;
        std::string why;
        ASSERT_TRUE(StartAtMainMenu(term, VornappOptions(), Timeout, &why)) << why;
        term.SendSignal(signal);
        ExitResult end = term.WaitForExit(Timeout);
        ASSERT_FALSE(end.TimedOut);
        EXPECT_TRUE(EndedBy(end, signal)) << "exit " << end.Code << ", signal " << end.Signal;
        termios modes = term.Modes();
        EXPECT_EQ(modes.c_lflag & (ICANON | ECHO | ISIG), tcflag_t{ICANON | ECHO | ISIG});
        EXPECT_NE(modes.c_oflag & OPOST, 0u);
    }
}

// SIGINT is the Ctrl-Break of a terminal: the same stop as Ctrl-C typed.
TEST(SignalsE2e, InterruptStopsLikeCtrlBreak) {
    PtyTerminal term;
    std::string why;
    ASSERT_TRUE(StartAtMainMenu(term, VornappOptions(), Timeout, &why)) << why;
    term.SendSignal(SIGINT);
    ExitResult end = term.WaitForExit(Timeout);
    ASSERT_TRUE(end.Exited) << "timed out " << end.TimedOut << ", signal " << end.Signal;
    EXPECT_EQ(end.Code, 255);
    EXPECT_TRUE(term.ScreenContains("^C")) << DescribeScreen(term);
    EXPECT_EQ(term.Modes().c_lflag & (ICANON | ECHO | ISIG), tcflag_t{ICANON | ECHO | ISIG});
}

// With its terminal gone the program cannot go on: it must end rather than
// spin on a dead input.
TEST(SignalsE2e, HangUpEndsTheProgram) {
    PtyTerminal term;
    std::string why;
    ASSERT_TRUE(StartAtMainMenu(term, VornappOptions(), Timeout, &why)) << why;
    term.CloseMaster();
    ExitResult end = term.WaitForExit(Timeout);
    ASSERT_FALSE(end.TimedOut) << "still running after the hang-up";
    EXPECT_TRUE(EndedBy(end, SIGHUP)) << "exit " << end.Code << ", signal " << end.Signal;
}

}  // namespace
