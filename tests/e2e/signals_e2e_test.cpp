// Ending from outside: a signal or a hang-up while the menu waits must end
// the program promptly and leave the terminal in its usual modes.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <filesystem>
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

// The hub's screen ends the same ways: each signal, Ctrl-C typed and the
// hang-up, with the terminal in its usual modes.
TEST(SignalsE2e, TheHubsScreenEndsAsTheMenuDoes) {
    enum Way { Signal, CtrlC, HangUp };
    struct Case {
        const char* What;
        Way How;
        int Number;
    } const cases[] = {
        {"SIGTERM", Signal, SIGTERM}, {"SIGHUP", Signal, SIGHUP}, {"SIGINT", Signal, SIGINT},
        {"Ctrl-C", CtrlC, 0},         {"hang-up", HangUp, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string directory = MakeTempDirectory();
        ASSERT_FALSE(directory.empty());
        std::filesystem::create_directories(directory + "/netmail");
        PtyOptions options = VornappOptions(80, 25, directory);
        options.Args = {"--hub", "--netmail", directory + "/netmail", "--segment", directory + "/net.001",
                        "--binkd-nodes", directory + "/nodes.cfg", "--outbound", directory};
        PtyTerminal term;
        ASSERT_TRUE(term.Start(options)) << term.Error();
        ASSERT_TRUE(term.WaitForText("No application has arrived yet.", Timeout)) << DescribeScreen(term);
        if (c.How == Signal) term.SendSignal(c.Number);
        if (c.How == CtrlC) term.Send("\x03");
        if (c.How == HangUp) term.CloseMaster();
        ExitResult end = term.WaitForExit(Timeout);
        ASSERT_FALSE(end.TimedOut) << DescribeScreen(term);
        if (c.How == HangUp) {
            EXPECT_TRUE(EndedBy(end, SIGHUP)) << "exit " << end.Code << ", signal " << end.Signal;
            continue;
        }
        if (c.Number == SIGTERM || c.Number == SIGHUP) {
            EXPECT_TRUE(EndedBy(end, c.Number)) << "exit " << end.Code << ", signal " << end.Signal;
        } else {
            EXPECT_TRUE(end.Exited && end.Code == 255) << "exit " << end.Code << ", signal " << end.Signal;
        }
        termios modes = term.Modes();
        EXPECT_EQ(modes.c_lflag & (ICANON | ECHO | ISIG), tcflag_t{ICANON | ECHO | ISIG});
        EXPECT_NE(modes.c_oflag & OPOST, 0u);
        EXPECT_EQ(std::filesystem::exists(directory + "/net.001"), false);
    }
}

}  // namespace
