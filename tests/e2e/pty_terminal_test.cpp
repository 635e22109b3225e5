// The harness itself, driven by small shell commands whose output is known.
#include "pty_terminal.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>

namespace {

// The script travels as one argument to sh -c, so a doubled backslash in a C++ literal reaches the
// shell as a single one and printf there turns \033 into the escape character. Size, TERM and
// locale stay at the PtyOptions defaults unless the test changes them.
PtyOptions Shell(const std::string& script) {
    PtyOptions o;
    o.Program = "/bin/sh";
    o.Args = {"-c", script};
    return o;
}

// Runs a script to its end and keeps the terminal for inspection.
void RunToEnd(PtyTerminal& term, const PtyOptions& options, int expectedCode = 0) {
    // A failed ASSERT returns from this helper only, so the calling test goes on to its own checks
    // and clean-up.
    ASSERT_TRUE(term.Start(options)) << term.Error();
    ExitResult end = term.WaitForExit(10000);
    ASSERT_TRUE(end.Exited) << "timed out: " << end.TimedOut << " signal " << end.Signal;
    EXPECT_EQ(end.Code, expectedCode);
}

TEST(PtyTerminal, ShowsCharactersColoursAndCursor) {
    PtyTerminal term;
    // Each 0 in a colour sequence drops what came before, so bold from B does not reach b. The
    // last sequence moves the cursor and names the row first: 5;10 is row 5, column 10.
    RunToEnd(term, Shell("printf '\\033[31mR\\033[1;34mB\\033[0;44mb\\033[0;7mv\\033[0m\\342\\225\\224\\342\\226\\210"
                         "\\033[38;5;200mx\\033[0m\\033[5;10H'"));
    // Bold blue traced: palette index 4 is binary 100, swapping bits 0 and 2 gives 001, PC colour
    // 1, and bold adds 8, which makes 9.
    struct Case {
        int Column;
        const char* Text;
        int Foreground, Background;
        bool Bold;
    } cases[] = {
        {1, "R", 4, 0, false},  // ANSI red is PC colour 4
        {2, "B", 9, 0, true},   // bold ANSI blue shows as light blue
        {3, "b", 7, 1, false},  // default foreground, blue background
        {4, "v", 0, 7, false},  // reverse video of the defaults
        {5, "╔", 7, 0, false},
        {6, "█", 7, 0, false},
        {7, "x", -1, 0, false},  // outside the sixteen colours
    };
    for (const Case& c : cases) {
        PtyCell cell = term.CellAt(c.Column, 1);
        EXPECT_EQ(cell.Text, c.Text) << "column " << c.Column;
        EXPECT_EQ(cell.Foreground, c.Foreground) << "column " << c.Column;
        EXPECT_EQ(cell.Background, c.Background) << "column " << c.Column;
        EXPECT_EQ(cell.Bold, c.Bold) << "column " << c.Column;
    }
    EXPECT_TRUE(term.CellAt(1, 1).DefaultBackground);
    // The raw index is neither swapped nor brightened, so this cell has 4 here and 9 as its
    // Foreground.
    EXPECT_EQ(term.CellAt(2, 1).RawForeground, 4);
    // The length counts columns, not bytes: these eight cells take 12 bytes of UTF-8. The eighth
    // was never written and reads as a blank.
    EXPECT_EQ(term.Text(1, 1, 8), "RBbv╔█x ");
    EXPECT_EQ(term.CellAt(8, 1).Text, " ");
    EXPECT_EQ(term.CursorColumn(), 10);
    EXPECT_EQ(term.CursorRow(), 5);
    EXPECT_GT(term.BytesReceived(), 20u);
}

// A character whose bytes come in two writes, read apart, shows whole, and
// the text after it stays in its columns.
TEST(PtyTerminal, ShowsACharacterCutAcrossTwoReadsWhole) {
    PtyTerminal term;
    // The read holds back the second printf until the newline is sent, after A has been seen, so
    // the first byte of █ (342 226 210 in octal) arrives without the other two. Echo is off
    // because an echoed newline would land between them.
    ASSERT_TRUE(term.Start(Shell("stty -echo; printf 'A\\342'; read line; printf '\\226\\210B'"))) << term.Error();
    ASSERT_TRUE(term.WaitForText("A", 10000));
    term.Send("\n");
    ExitResult end = term.WaitForExit(10000);
    ASSERT_TRUE(end.Exited);
    EXPECT_EQ(term.Text(1, 1, 4), "A█B ");
}

TEST(PtyTerminal, ReportsExitStatusSignalAndFailedExec) {
    {
        PtyTerminal term;
        RunToEnd(term, Shell("exit 3"), 3);
    }
    {
        PtyTerminal term;
        // $$ is the shell's own process id, so the started process itself dies of the signal
        // instead of exiting with 128 + 15.
        ASSERT_TRUE(term.Start(Shell("kill -TERM $$")));
        ExitResult end = term.WaitForExit(10000);
        EXPECT_TRUE(end.Signalled);
        EXPECT_EQ(end.Signal, SIGTERM);
    }
    {
        PtyTerminal term;
        PtyOptions o;
        // Start still succeeds here; the failed exec shows only in the exit status.
        o.Program = "/nonexistent/program";
        RunToEnd(term, o, 127);
    }
    {
        PtyTerminal term;
        ASSERT_TRUE(term.Start(Shell("sleep 30")));
        EXPECT_TRUE(term.WaitForExit(100).TimedOut);
        EXPECT_TRUE(term.Running());
    }  // the harness kills what is left
}

TEST(PtyTerminal, GivesSizeEnvironmentAndDirectory) {
    // Set in the test's own environment, which the program inherits. ${LINES-none} gives "none"
    // only for an unset variable, so an empty one would not pass.
    setenv("LINES", "5", 1);
    setenv("ESCDELAY", "999", 1);
    PtyTerminal term;
    PtyOptions o = Shell("echo \"[$(stty size)] [$TERM] [$LC_ALL] [$FOO] [${LINES-none}] [${ESCDELAY-none}] [$(pwd)]\"");
    o.Columns = 100;
    o.Rows = 30;
    o.Env = {{"FOO", "bar"}};
    o.WorkingDirectory = "/tmp";
    RunToEnd(term, o);
    unsetenv("LINES");
    unsetenv("ESCDELAY");
    // stty size prints rows before columns, hence 30 100 for a terminal 100 wide.
    EXPECT_TRUE(term.ScreenContains("[30 100] [xterm-256color] [C.UTF-8] [bar] [none] [none] [/tmp]"))
        << term.ScreenText();
    EXPECT_EQ(term.Columns(), 100);
    EXPECT_EQ(term.Rows(), 30);

    PtyTerminal plain;
    PtyOptions p = Shell("echo \"[${TERM-unset}] [$MORE]\"");
    p.Term = "";
    p.Env = {{"MORE", "x y"}};
    RunToEnd(plain, p);
    EXPECT_TRUE(plain.ScreenContains("[unset] [x y]")) << plain.ScreenText();
}

TEST(PtyTerminal, SendsTypedTextAndKeysInTheTerminalsCursorMode) {
    PtyTerminal term;
    ASSERT_TRUE(term.Start(Shell("read line; echo \"got:$line\"; printf '\\033[?1h'; read more")));
    // The program is still held at its first read, so the mode switch further on in the script
    // cannot have happened yet.
    EXPECT_EQ(term.KeyBytes(PtyKey::Up), "\033[A");
    EXPECT_EQ(term.KeyBytes(PtyKey::Home), "\033[H");
    EXPECT_EQ(term.KeyBytes(PtyKey::Escape), "\033");
    EXPECT_EQ(term.KeyBytes(PtyKey::Enter), "\r");
    term.Send("hello");
    // Enter sends a carriage return; the pty's input processing (ICRNL) makes it the newline that
    // ends the shell's read.
    term.SendKey(PtyKey::Enter);
    // The text and the mode switch are written separately, so seeing the text does not prove the
    // switch has arrived. The second read keeps the program alive meanwhile.
    ASSERT_TRUE(term.WaitForText("got:hello", 10000)) << term.ScreenText();
    // Application cursor keys, as the terminal library switches them on.
    ASSERT_TRUE(term.WaitUntil([&] { return term.KeyBytes(PtyKey::Down) == "\033OB"; }, 10000));
    EXPECT_EQ(term.KeyBytes(PtyKey::End), "\033OF");
    term.Send("x\r");
    EXPECT_TRUE(term.WaitForExit(10000).Exited);
}

TEST(PtyTerminal, AnswersTheProgramsQueries) {
    // A cursor position report: the terminal's answer goes back as input.
    PtyTerminal term;
    // Raw mode lets dd have the reply without a newline after it. The reply, ESC [ 7 ; 1 2 R, is
    // seven bytes, hence count=7, and od -c writes its escape as 033.
    ASSERT_TRUE(term.Start(Shell("stty raw -echo; printf '\\033[7;12H\\033[6n'; "
                                 "reply=$(dd bs=1 count=7 2>/dev/null | od -An -c | tr -d ' \\n'); "
                                 "stty sane; echo; echo \"reply:$reply\"")));
    EXPECT_TRUE(term.WaitForText("reply:033[7;12R", 10000)) << term.ScreenText();
}

TEST(PtyTerminal, RecordsPaletteChangesAndBells) {
    PtyTerminal term;
    RunToEnd(term, Shell("printf '\\033]4;1;rgb:ff/00/00\\033\\\\\\007'"));
    ASSERT_EQ(term.OscSeen().size(), 1u);
    EXPECT_EQ(term.OscSeen()[0], "4;1;rgb:ff/00/00");
    EXPECT_EQ(term.BellCount(), 1);
}

TEST(PtyTerminal, WaitsForQuietOutput) {
    PtyTerminal term;
    ASSERT_TRUE(term.Start(Shell("printf a; sleep 0.2; printf b; sleep 30")));
    // From the first output on, the shell's start-up is not in the gap.
    ASSERT_TRUE(term.WaitForText("a", 10000));
    // The quiet time must be well above the script's 0.2 second pause, or the wait could end
    // before b. The final sleep keeps the program running, so the quiet is not that of an exit.
    EXPECT_TRUE(term.WaitForSettle(1500, 20000));
    EXPECT_EQ(term.Text(1, 1, 2), "ab");

    PtyTerminal busy;
    ASSERT_TRUE(busy.Start(Shell("yes")));
    EXPECT_FALSE(busy.WaitForSettle(500, 300));
}

TEST(PtyTerminal, ResizesAndSignalsTheProgram) {
    PtyTerminal term;
    // "ready" comes after the trap is set, so a resize made once it shows cannot be missed. The
    // shell runs a trap only between commands, and the short sleeps keep that delay small.
    ASSERT_TRUE(term.Start(Shell("trap 'echo size:$(stty size)' WINCH; echo ready; while :; do sleep 0.05; done")));
    ASSERT_TRUE(term.WaitForText("ready", 10000));
    term.Resize(90, 30);
    EXPECT_TRUE(term.WaitForText("size:30 90", 10000)) << term.ScreenText();
    EXPECT_EQ(term.Columns(), 90);
    term.SendSignal(SIGTERM);
    ExitResult end = term.WaitForExit(10000);
    EXPECT_TRUE(end.Signalled);
    EXPECT_EQ(end.Signal, SIGTERM);
}

TEST(PtyTerminal, HangsUpWhenTheMasterCloses) {
    PtyTerminal term;
    ASSERT_TRUE(term.Start(Shell("echo ready; while :; do sleep 0.05; done")));
    ASSERT_TRUE(term.WaitForText("ready", 10000));
    // No signal is sent by the test: the kernel hangs up the session when the master closes, and
    // SIGHUP's default action ends the shell.
    term.CloseMaster();
    ExitResult end = term.WaitForExit(10000);
    EXPECT_TRUE(end.Signalled);
    EXPECT_EQ(end.Signal, SIGHUP);
}

TEST(PtyTerminal, KeepsTheModesReadableAfterTheExit) {
    PtyTerminal left;
    RunToEnd(left, Shell("stty -icanon -echo"));
    // Line mode was on at the start, so finding it off below is the script's doing. The modes
    // belong to the pty, not to the process that set them.
    EXPECT_NE(left.InitialModes().c_lflag & ICANON, 0u);
    EXPECT_EQ(left.Modes().c_lflag & (ICANON | ECHO), 0u);

    PtyTerminal restored;
    RunToEnd(restored, Shell("stty -icanon -echo -isig; stty icanon echo isig"));
    EXPECT_EQ(restored.Modes().c_lflag & (ICANON | ECHO | ISIG), tcflag_t{ICANON | ECHO | ISIG});
}

}  // namespace
