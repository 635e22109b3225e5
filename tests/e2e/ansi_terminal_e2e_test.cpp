// vornapp on the sysop's own terminal when it is a BBS terminal (TERM ansi,
// syncterm and the like, or --ansi-bbs): code page 437 bytes whatever the
// locale, no terminfo, raw mode, and the terminal's modes back at every end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>

#include <string>
#include <vector>

#include "pty_terminal.h"
#include "screen_snapshot.h"
#include "vornapp_session.h"

namespace {

constexpr int Timeout = 20000;

struct LocalKind {
    const char* Name;
    const char* Term;
    bool Option;  // --ansi-bbs
};

const LocalKind Kinds[] = {
    {"syncterm", "syncterm", false}, {"ansi_bbs", "ansi-bbs", false}, {"ansi", "ansi", false},
    {"pcansi", "pcansi", false},     {"cterm", "cterm", false},       {"xterm_with_option", "xterm-256color", true},
};

void PrintTo(const LocalKind& kind, std::ostream* out) { *out << kind.Name; }

bool SameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag && a.c_cflag == b.c_cflag;
}

// Code page 437 bytes on this terminal are not what libvterm shows, so these
// tests wait on the bytes themselves: each text after the one before it.
bool WaitForOutputInOrder(PtyTerminal& term, const std::vector<std::string>& texts) {
    return term.WaitUntil(
        [&] {
            size_t at = 0;
            for (const std::string& text : texts) {
                at = term.Output().find(text, at);
                if (at == std::string::npos) return false;
                at += text.size();
            }
            return true;
        },
        Timeout);
}

// The continue prompt drawn and its animation's first frame after it; the
// main menu's box drawn to its last corner (code page 437 217).
const std::vector<std::string> PromptAnimating = {"continue!", "En"};
const std::vector<std::string> MenuDrawn = {"Apply to Vorn Net", "Quit", "\xD9"};

class AnsiTerminal : public ::testing::TestWithParam<LocalKind> {
protected:
    void Start() {
        PtyOptions options = VornappOptions();
        options.Term = GetParam().Term;
        options.Locale = "C.UTF-8";  // a UTF-8 locale changes nothing on this link
        if (GetParam().Option) options.Args = {"--ansi-bbs"};
        ASSERT_TRUE(term.Start(options)) << term.Error();
    }

    PtyTerminal term;
};

TEST_P(AnsiTerminal, SendsCodePage437AndGivesTheTerminalBack) {
    Start();
    ASSERT_TRUE(WaitForOutputInOrder(term, PromptAnimating)) << term.Output().substr(0, 400);
    term.SendKey(PtyKey::Enter);
    ASSERT_TRUE(WaitForOutputInOrder(term, MenuDrawn)) << "no main menu";
    term.SendKey(PtyKey::Escape);
    ExitResult end = term.WaitForExit(Timeout);
    ASSERT_TRUE(end.Exited) << "signal " << end.Signal;
    EXPECT_EQ(end.Code, 0);
    const std::string& out = term.Output();
    EXPECT_NE(out.find("No Choice Was Made"), std::string::npos);
    EXPECT_NE(out.find("\xDA\xC4\xC4"), std::string::npos) << "the menu's box corner and edge as code page 437";
    EXPECT_EQ(out.find("\xE2\x94"), std::string::npos) << "UTF-8 box drawing";
    EXPECT_EQ(out.find("\033(0"), std::string::npos) << "a line-drawing switch";
    EXPECT_EQ(out.find("\033]"), std::string::npos) << "palette codes to a terminal that is not a CTerm";
    EXPECT_TRUE(SameModes(term.Modes(), term.InitialModes())) << "the terminal's modes are not given back";
}

// Every BBS terminal type takes the same path: one is enough here.
TEST(AnsiTerminalSignals, ModesComeBackAfterASignal) {
    for (int signal : {SIGTERM, SIGHUP, SIGSEGV}) {
        SCOPED_TRACE(signal);
        PtyTerminal one;
        PtyOptions options = VornappOptions();
        options.Term = "syncterm";
        ASSERT_TRUE(one.Start(options)) << one.Error();
        ASSERT_TRUE(one.WaitUntil([&] { return one.Output().find("continue!") != std::string::npos; }, Timeout));
        EXPECT_FALSE(SameModes(one.Modes(), one.InitialModes())) << "not in raw mode";
        one.SendSignal(signal);
        ExitResult end = one.WaitForExit(Timeout);
        EXPECT_TRUE(EndedBy(end, signal)) << "code " << end.Code << " signal " << end.Signal;
        EXPECT_TRUE(SameModes(one.Modes(), one.InitialModes()));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, AnsiTerminal, ::testing::ValuesIn(Kinds),
                         [](const ::testing::TestParamInfo<LocalKind>& kind) { return std::string(kind.param.Name); });

}  // namespace

namespace {

// A sysop trying the door at his own terminal: --stdio on a terminal runs
// in raw mode and gives the modes back; a caller who saved nothing leaves
// no folder behind.
TEST(DoorOnATerminal, RunsInRawModeAndGivesTheModesBack) {
    const std::string directory = MakeTempDirectory();
    std::FILE* f = std::fopen((directory + "/DOOR32.SYS").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("0\n0\n0\nLocal\n3\nSysop\nSysop\n255\n60\n1\n0\n", f);
    std::fclose(f);
    PtyTerminal term;
    PtyOptions options = VornappOptions(80, 25, directory);
    options.Args = {"--door32", "DOOR32.SYS", "--stdio"};
    ASSERT_TRUE(term.Start(options)) << term.Error();
    ASSERT_TRUE(WaitForOutputInOrder(term, PromptAnimating));
    EXPECT_FALSE(SameModes(term.Modes(), term.InitialModes())) << "not in raw mode";
    term.SendKey(PtyKey::Enter);
    ASSERT_TRUE(WaitForOutputInOrder(term, MenuDrawn));
    term.SendKey(PtyKey::Escape);
    ExitResult end = term.WaitForExit(Timeout);
    ASSERT_TRUE(end.Exited);
    EXPECT_EQ(end.Code, 0);
    EXPECT_TRUE(SameModes(term.Modes(), term.InitialModes()));
    struct stat st {};
    EXPECT_NE(stat((directory + "/3").c_str(), &st), 0) << "an empty caller's folder was left";
}

}  // namespace
