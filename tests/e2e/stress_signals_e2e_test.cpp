// Ending from outside while the program is busy or waits somewhere other
// than the menu: inside a field of the form, in the middle of a fade, during
// the quit screen's chirps. Each time the process must be gone promptly,
// without spinning, and leave the terminal in its usual modes and palette.
// And Ctrl-Z in a field or mid-fade, under a shell with job control: the
// program stops with the terminal restored and goes on where it was after fg.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "screen_snapshot.h"
#include "vornapp_session.h"

namespace {

constexpr int Timeout = 20000;
// How long the program may take to be gone after the signal. It normally
// takes a few milliseconds; the bound only keeps a loaded machine from
// failing the test.
constexpr int ExitBoundMs = 2000;

bool FormFieldShows(const PtyTerminal& term, const std::string& text) {
    return term.Text(21, 11, static_cast<int>(text.size())) == text;
}

// The first field shows the text and waits for the next key: the cursor
// stands just after it (it is placed last, once the screen is drawn).
bool FieldWaitsAfter(const PtyTerminal& term, const std::string& text) {
    return FormFieldShows(term, text) && term.CursorRow() == 11 &&
           term.CursorColumn() == 21 + static_cast<int>(text.size());
}

// Inside the form's first field, with part of a name typed, waiting for
// the next key.
void ReachField(PtyTerminal& term) {
    std::string why;
    ASSERT_TRUE(StartAtMainMenu(term, VornappOptions(), Timeout, &why)) << why;
    term.SendKey(PtyKey::Enter);
    ASSERT_TRUE(term.WaitForText("BBS Name   :", Timeout)) << DescribeScreen(term);
    term.Send("The Quiet");
    ASSERT_TRUE(term.WaitUntil([&] { return FieldWaitsAfter(term, "The Quiet"); }, Timeout)) << DescribeScreen(term);
}

// In the middle of the fade that closes the intro: the palette has begun
// to darken.
void ReachFade(PtyTerminal& term, const std::string& type) {
    PtyOptions options = VornappOptions();
    options.Term = type;
    ASSERT_TRUE(term.Start(options)) << term.Error();
    ASSERT_TRUE(term.WaitUntil([&] { return IntroPromptShown(term); }, Timeout)) << DescribeScreen(term);
    const size_t before = term.Output().size();
    term.SendKey(PtyKey::Enter);
    // A few darkening steps have arrived, many more are to come.
    ASSERT_TRUE(term.WaitUntil([&] { return term.Output().size() > before + 2000; }, Timeout));
    ASSERT_EQ(LastPaletteString(term.Output().substr(before)), PaletteString::NewColour)
        << "no palette changes after Enter";
    ASSERT_TRUE(IntroPromptShown(term)) << "the fade is over already\n" << DescribeScreen(term);
}

void ReachFadeXterm(PtyTerminal& term) { ReachFade(term, "xterm-256color"); }
// The Linux console's palette is set by hand, all sixteen colours.
void ReachFadeLinux(PtyTerminal& term) { ReachFade(term, "linux"); }

// During the quit screen's chirps: the advertisement stands and the tune
// has begun.
void ReachChirps(PtyTerminal& term) {
    std::string why;
    ASSERT_TRUE(StartAtMainMenu(term, VornappOptions(), Timeout, &why)) << why;
    term.SendKey(PtyKey::End);
    ASSERT_TRUE(term.WaitUntil([&] { return MenuBarEntry(term) == 6; }, Timeout)) << DescribeScreen(term);
    term.SendKey(PtyKey::Enter);
    ASSERT_TRUE(term.WaitForText("Harbor Light BBS", Timeout, 19)) << DescribeScreen(term);
    // The tune has begun once the program has slept and woken for its first
    // notes (twelve timed pauses a chirp; the screen reads no key).
    const long wakeups = Wakeups(term.Pid());
    ASSERT_GE(wakeups, 0);
    ASSERT_TRUE(term.WaitUntil([&] { return Wakeups(term.Pid()) >= wakeups + 3; }, Timeout))
        << "the program never paused for a note";
    ASSERT_TRUE(term.Running()) << "the chirps are over already";
}

enum class Ending { Terminate, HangUpSignal, TerminalClosed, Fatal };

int SignalOf(Ending how) {
    switch (how) {
    case Ending::Terminate:
        return SIGTERM;
    case Ending::Fatal:
        return SIGQUIT;
    default:
        return SIGHUP;
    }
}

struct Case {
    const char* Name;
    void (*Reach)(PtyTerminal&);
    Ending How;
};

const Case Cases[] = {
    {"FieldTerminate", ReachField, Ending::Terminate},
    {"FieldHangUp", ReachField, Ending::HangUpSignal},
    {"FieldTerminalClosed", ReachField, Ending::TerminalClosed},
    {"FadeTerminate", ReachFadeXterm, Ending::Terminate},
    {"FadeHangUp", ReachFadeXterm, Ending::HangUpSignal},
    {"FadeTerminalClosed", ReachFadeXterm, Ending::TerminalClosed},
    {"FadeFatalSignal", ReachFadeXterm, Ending::Fatal},
    {"LinuxFadeTerminate", ReachFadeLinux, Ending::Terminate},
    {"LinuxFadeFatalSignal", ReachFadeLinux, Ending::Fatal},
    {"ChirpsTerminate", ReachChirps, Ending::Terminate},
    {"ChirpsHangUp", ReachChirps, Ending::HangUpSignal},
    {"ChirpsTerminalClosed", ReachChirps, Ending::TerminalClosed},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.Name; }

class EndFromOutside : public ::testing::TestWithParam<Case> {};

TEST_P(EndFromOutside, EndsPromptlyWithTheTerminalRestored) {
    const Case& c = GetParam();
    PtyTerminal term;
    c.Reach(term);
    if (HasFatalFailure()) return;
    const pid_t pid = term.Pid();
    const long cpuBefore = CpuMilliseconds(pid);
    ASSERT_GE(cpuBefore, 0);
    // A couple of seconds of intro, menu and waits take a few milliseconds
    // of processor time; a loop that spins would take nearly all of them.
    EXPECT_LT(cpuBefore, 1000) << "ms of CPU so far";

    const int64_t sent = PtyTerminal::NowUs();
    if (c.How == Ending::TerminalClosed) {
        term.CloseMaster();
    } else {
        term.SendSignal(SignalOf(c.How));
    }
    // The moment it has ended shows in /proc before the harness reaps it:
    // watched in 1 ms steps for the figure.
    while (ProcessState(pid) != 'Z' && ProcessState(pid) != 0 && PtyTerminal::NowUs() - sent < ExitBoundMs * 1000) {
        if (term.MasterOpen()) {
            term.Pump(1);
        } else {
            usleep(500);
        }
    }
    const double ms = static_cast<double>(PtyTerminal::NowUs() - sent) / 1000.0;
    ExitResult end = term.WaitForExit(ExitBoundMs);
    std::printf("[ figure   ] %s: gone %.1f ms after the signal, %ld ms of CPU before it\n", c.Name, ms, cpuBefore);
    RecordProperty("ExitMs", std::to_string(ms));

    ASSERT_FALSE(end.TimedOut) << "still running " << ExitBoundMs << " ms after the signal, state "
                               << ProcessState(pid) << ", " << CpuMilliseconds(pid) << " ms of CPU";
    EXPECT_TRUE(EndedBy(end, SignalOf(c.How)))
        << "exit " << end.Code << ", signal " << end.Signal;
    EXPECT_EQ(ProcessState(pid), 0) << "the process is still there";
    if (c.How == Ending::TerminalClosed) return;  // no terminal left to look at

    termios modes = term.Modes();
    EXPECT_EQ(modes.c_lflag & (ICANON | ECHO | ISIG), tcflag_t{ICANON | ECHO | ISIG});
    EXPECT_NE(modes.c_iflag & ICRNL, 0u);
    EXPECT_NE(modes.c_oflag & OPOST, 0u);
    EXPECT_TRUE(term.CursorVisible()) << "the cursor is left hidden";
    if (c.Reach == ReachFadeXterm || c.Reach == ReachFadeLinux) {
        // The terminal's palette was darkened: it must get its own back.
        EXPECT_EQ(LastPaletteString(term.Output()), PaletteString::OwnColours)
            << "the last palette change leaves the terminal dark";
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, EndFromOutside, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& kind) { return std::string(kind.param.Name); });

// Waiting in a field costs nothing: over a second of waiting for a key the
// process takes next to no processor time (a spin would take most of the
// second, or on a machine busy with others, still several times the bound)
// and does not wake up (a wait that polls on a timer wakes many times a
// second, whatever the machine's load).
TEST(WaitingInAField, UsesNoProcessorTime) {
    PtyTerminal term;
    ReachField(term);
    if (HasFatalFailure()) return;
    const long before = CpuMilliseconds(term.Pid());
    const long wakeupsBefore = Wakeups(term.Pid());
    ASSERT_GE(wakeupsBefore, 0);
    term.Pump(1000);
    const long used = CpuMilliseconds(term.Pid()) - before;
    const long wakeups = Wakeups(term.Pid()) - wakeupsBefore;
    std::printf("[ figure   ] waiting in a field: %ld ms of CPU and %ld wake-ups in 1000 ms\n", used, wakeups);
    EXPECT_LE(used, 100) << "the wait spins";
    EXPECT_LE(wakeups, 5) << "the wait wakes up on a timer";
    EXPECT_TRUE(FormFieldShows(term, "The Quiet"));
}

// The vornapp started by the shell of the suspend test: the shell's only child.
pid_t ChildOf(pid_t parent) {
    std::string children =
        ReadWholeFile("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
    return children.empty() ? pid_t{-1} : static_cast<pid_t>(std::stol(children));
}

// vornapp as a job of a shell with job control: when it stops, the shell
// says so, waits for a line, and puts the job in the foreground again (fg).
class SuspendUnderShell : public ::testing::Test {
protected:
    void Start() {
        PtyOptions options = VornappOptions();
        options.Program = "/bin/bash";
        options.Args = {"--norc", "--noprofile", "-c",
                        "set -m; \"$0\"; status=$?; echo \"<stopped $status>\"; read -r line; fg", VornappPath()};
        ASSERT_TRUE(term.Start(options)) << term.Error();
        ASSERT_TRUE(term.WaitUntil([&] { return IntroPromptShown(term); }, Timeout)) << DescribeScreen(term);
        app = ChildOf(term.Pid());
        ASSERT_GT(app, 0) << "the shell has no child";
    }

    // Ctrl-Z; the program stops with the terminal in its usual modes.
    void Suspend() {
        term.Send("\x1A");
        ASSERT_TRUE(term.WaitUntil([&] { return ProcessState(app) == 'T'; }, Timeout))
            << "not stopped, state " << ProcessState(app) << "\n"
            << DescribeScreen(term);
        ASSERT_TRUE(term.WaitForText("<stopped", Timeout)) << DescribeScreen(term);
        SCOPED_TRACE("while stopped");
        termios modes = term.Modes();
        EXPECT_EQ(modes.c_lflag & (ICANON | ECHO | ISIG), tcflag_t{ICANON | ECHO | ISIG});
        EXPECT_NE(modes.c_oflag & OPOST, 0u);
        EXPECT_TRUE(term.CursorVisible());
        EXPECT_NE(LastPaletteString(term.Output()), PaletteString::NewColour)
            << "the shell is left with the program's palette";
    }

    // fg: the shell gives the job the terminal and continues it.
    void Continue() {
        term.Send("\r");
        ASSERT_TRUE(
            term.WaitUntil([&] { return ProcessState(app) != 'T' && !term.ScreenContains("<stopped"); }, Timeout))
            << DescribeScreen(term);
    }

    void EndWithSignal() {
        kill(app, SIGTERM);
        ExitResult end = term.WaitForExit(Timeout);
        ASSERT_TRUE(end.Exited) << DescribeScreen(term);
        EXPECT_EQ(end.Code, 128 + SIGTERM);
    }

    PtyTerminal term;
    pid_t app = -1;
};

// Ctrl-Z in a field: after fg the whole screen is drawn again and the field
// goes on where it was.
TEST_F(SuspendUnderShell, InAFieldGoesOnWhereItWas) {
    Start();
    if (HasFatalFailure()) return;
    std::string why;
    ASSERT_TRUE(ReachMainMenu(term, Timeout, &why)) << why;
    term.SendKey(PtyKey::Enter);
    ASSERT_TRUE(term.WaitForText("BBS Name   :", Timeout)) << DescribeScreen(term);
    term.Send("The Quiet");
    ASSERT_TRUE(term.WaitUntil([&] { return FieldWaitsAfter(term, "The Quiet"); }, Timeout)) << DescribeScreen(term);
    const ScreenSnapshot before = TakeSnapshot(term);
    EXPECT_EQ(term.Modes().c_lflag & ICANON, 0u) << "the program reads keys one by one";

    Suspend();
    if (HasFatalFailure()) return;
    Continue();
    if (HasFatalFailure()) return;
    // Drawn again whole, the field waiting where it was.
    EXPECT_TRUE(term.WaitUntil(
        [&] { return FieldWaitsAfter(term, "The Quiet") && ScreenDifference(before, TakeSnapshot(term)).empty(); },
        Timeout))
        << ScreenDifference(before, TakeSnapshot(term)) << "\n"
        << DescribeScreen(term);
    EXPECT_EQ(term.Modes().c_lflag & (ICANON | ECHO), 0u) << "keys no longer read one by one";

    term.Send(" Harbor\r");
    ASSERT_TRUE(term.WaitForText("First Name :", Timeout)) << DescribeScreen(term);
    ASSERT_TRUE(term.WaitUntil([&] { return FormFieldShows(term, "The Quiet Harbor "); }, Timeout))
        << DescribeScreen(term);
    term.Send("Alex\r");
    ASSERT_TRUE(term.WaitForText("First Name :Alex ", Timeout, 12)) << DescribeScreen(term);
    EndWithSignal();
}

// Ctrl-Z in the middle of the intro's fade: the shell gets the terminal's
// own palette back; after fg the fade ends as usual, with the colours of the
// main screen restored.
TEST_F(SuspendUnderShell, DuringTheFadeEndsItAfterwards) {
    Start();
    if (HasFatalFailure()) return;
    const size_t before = term.Output().size();
    term.SendKey(PtyKey::Enter);
    ASSERT_TRUE(term.WaitUntil([&] { return term.Output().size() > before + 2000; }, Timeout));
    ASSERT_EQ(LastPaletteString(term.Output().substr(before)), PaletteString::NewColour) << "no fade";
    Suspend();
    if (HasFatalFailure()) return;
    Continue();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitForMainMenu(term, Timeout)) << DescribeScreen(term);
    EXPECT_EQ(LastColourSent(term.Output(), 7), "AA/AA/AA") << "light grey";
    EXPECT_EQ(LastColourSent(term.Output(), 5), "AA/00/AA") << "magenta";
    EXPECT_EQ(LastColourSent(term.Output(), 15), "FF/FF/FF") << "white";
    EXPECT_EQ(term.CellAt(29, 10).Foreground, 5) << DescribeScreen(term);
    EndWithSignal();
}

}  // namespace

namespace {

// Started with no shell to stop it for (its process group has nobody to
// give the terminal back to), Ctrl-Z cannot stop the program: it goes on
// in the field as if nothing had been typed.
TEST(SuspendWithoutJobControl, InAFieldGoesOn) {
    PtyTerminal term;
    ReachField(term);
    if (HasFatalFailure()) return;
    // What the screen must be once Ctrl-Z and the keys after it are taken:
    // the same, with those keys in the field in the colours of the others.
    ScreenSnapshot expected = TakeSnapshot(term);
    const ScreenCell typed = expected.Cells[10 * 80 + 20];
    const std::string more = " Harbor";
    for (size_t i = 0; i < more.size(); ++i)
        expected.Cells[10 * 80 + 29 + i] = {std::string(1, more[i]), typed.Foreground, typed.Background};
    term.Send("\x1A");
    // Keys are taken in order: once the next ones show, Ctrl-Z has been
    // dealt with.
    term.Send(more);
    ASSERT_TRUE(term.WaitUntil([&] { return FieldWaitsAfter(term, "The Quiet" + more); }, Timeout))
        << "the program stopped or lost the keys after Ctrl-Z, state " << ProcessState(term.Pid()) << "\n"
        << DescribeScreen(term);
    ASSERT_TRUE(term.Running());
    EXPECT_NE(ProcessState(term.Pid()), 'T');
    EXPECT_EQ(ScreenDifference(expected, TakeSnapshot(term)), "") << DescribeScreen(term);
    EXPECT_EQ(term.Modes().c_lflag & (ICANON | ECHO), 0u) << "keys no longer read one by one";
    term.Send("\r");
    ASSERT_TRUE(term.WaitForText("First Name :", Timeout)) << DescribeScreen(term);
    EXPECT_TRUE(term.WaitUntil([&] { return FormFieldShows(term, "The Quiet Harbor "); }, Timeout))
        << DescribeScreen(term);
}

}  // namespace
