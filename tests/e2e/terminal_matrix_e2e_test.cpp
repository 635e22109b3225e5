// The whole typical run on each kind of terminal a sysop may have: the intro,
// the form with its thirty fields, the sign-up, both review pages, a save and
// Quit. What he sees must be the same everywhere (characters, or their
// stand-ins without UTF-8, colours, including bright ones through bold on
// eight colours, and positions), the saved file the same byte for byte, and
// nothing meant for the terminal may show as text.
//
// Each kind runs beside an xterm-256color run in UTF-8, the reference, and
// their screens are compared at every stop.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <thread>

#include "screen_snapshot.h"
#include "typical_answers.h"
#include "vornapp_session.h"

namespace {

constexpr int Timeout = 30000;

// How the intro's fade reaches the screen.
enum class Fade {
    Palette,  // new colour values for the terminal's palette
    Redrawn,  // the cells drawn again in darker colours
};

struct Kind {
    const char* Name;
    const char* Term;
    const char* Locale;
    Fade HowFades;
};

const Kind Reference = {"xterm_256color", "xterm-256color", "C.UTF-8", Fade::Palette};

// The terminal seen here wraps at the right margin as xterm does (the
// cursor waits in column 80 until the next character), so only types that
// say so of themselves can be shown here: "ansi", which wraps at once, is
// not among them.
const Kind Kinds[] = {
    Reference,
    {"tmux_256color", "tmux-256color", "C.UTF-8", Fade::Redrawn},
    {"linux", "linux", "C.UTF-8", Fade::Palette},
    {"xterm_8_colours", "xterm", "C.UTF-8", Fade::Redrawn},
    {"screen_8_colours", "screen", "C.UTF-8", Fade::Redrawn},
    {"xterm_256color_c_locale", "xterm-256color", "C", Fade::Palette},
};

// For gtest's messages: the kind's name rather than its bytes.
void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.Name; }

bool Utf8(const Kind& kind) { return std::string(kind.Locale).find("UTF-8") != std::string::npos; }

// The stops of the run where the screens are compared.
enum Stop {
    IntroScreen,
    MainScreen,
    FinishedForm,
    SignUp,
    ReviewAnswers,
    ReviewEchos,
    SaveMessage,
    Saved,
    QuitScreen,
    Stops
};

const char* const StopNames[Stops] = {
    "the intro",          "the main screen",        "the finished form", "the sign-up",
    "the review's first page", "the review's echo page", "the save message",  "after the save",
    "the quit screen",
};

// Rows of each stop that show the banner of the main screen.
const int BannerRows[Stops] = {0, 8, 6, 0, 0, 0, 0, 0, 0};

struct RunRecord {
    ScreenSnapshot Screens[Stops];
    bool PaletteChanged = false;  // new palette colours arrived during the fade
    bool DarkerCellsDrawn = false;
    std::string File;
    ExitResult End;
    termios ModesAtEnd{};
    std::string Output;
    std::string Failure;  // empty when the run went through
};

// One typical run; stops at the first thing that goes wrong and says what.
class TypicalRunDriver {
public:
    TypicalRunDriver(const Kind& kind, const std::string& directory, RunRecord& record)
        : kind_(kind), directory_(directory), record_(record) {}

    // False at the first step that fails; the record says why.
    bool Drive() {
        return Intro() && Choose(1) && Wait("BBS Name   :", 0) && Type(TypicalFormKeys) && AtPrompt(FinishedForm) &&
               BackToMenu() && Choose(3) && Wait("Available Echo's from Vorn Net Net", 0) && Type(TypicalEchoKeys) &&
               AtPrompt(SignUp) && BackToMenu() && Choose(4) && Wait("Your BBS Name:", 2) &&
               AtPrompt(ReviewAnswers) && Type("\r") && Wait("I want these echo's turned on!", 1) &&
               AtPrompt(ReviewEchos) && BackToMenu() && Choose(5) && Wait("Cool......", 1) && AtPrompt(SaveMessage) &&
               Type("\r") && FileWritten() && AtPrompt(Saved) && BackToMenu() && Choose(6) && Quit();
    }

private:
    bool Fail(const std::string& what) {
        record_.Failure = what + "\n" + DescribeScreen(term_);
        return false;
    }

    bool Intro() {
        PtyOptions options = VornappOptions(80, 25, directory_);
        options.Term = kind_.Term;
        options.Locale = kind_.Locale;
        if (!term_.Start(options)) return Fail("could not start: " + term_.Error());
        if (!WaitForPromptAnimating(term_, Timeout)) return Fail("no intro prompt");
        record_.Screens[IntroScreen] = TakeSnapshot(term_);
        // The rule under the logo, light red, darkens while the prompt stays.
        const PtyCell rule = term_.CellAt(1, 16);
        const size_t outputBefore = term_.Output().size();
        term_.SendKey(PtyKey::Enter);
        bool gone = term_.WaitUntil(
            [&] {
                PtyCell now = term_.CellAt(1, 16);
                if (now.Text == rule.Text && now.RawForeground != rule.RawForeground) record_.DarkerCellsDrawn = true;
                return !IntroPromptShown(term_);
            },
            Timeout);
        if (!gone) return Fail("the intro's fade does not end");
        const std::string fade = term_.Output().substr(outputBefore);
        record_.PaletteChanged = LastPaletteString(fade) == PaletteString::NewColour;
        return Menu(MainScreen);
    }

    bool Menu(int stop = -1) {
        if (!WaitForMainMenu(term_, Timeout)) return Fail("the main menu does not come back");
        if (stop >= 0) record_.Screens[stop] = TakeSnapshot(term_);
        return true;
    }

    bool Choose(int entry) {
        for (int i = 1; i < entry; ++i) term_.SendKey(PtyKey::Down);
        if (!term_.WaitUntil([&] { return MenuBarEntry(term_) == entry; }, Timeout))
            return Fail("the bar does not reach entry " + std::to_string(entry));
        term_.SendKey(PtyKey::Enter);
        return true;
    }

    bool Wait(const char* text, int row) {
        if (!term_.WaitForText(text, Timeout, row)) return Fail(std::string("no \"") + text + "\"");
        return true;
    }

    bool Type(const char* keys) {
        term_.Send(keys);
        return true;
    }

    bool AtPrompt(Stop stop) {
        if (!WaitForPromptAnimating(term_, Timeout)) return Fail(std::string("no prompt at ") + StopNames[stop]);
        record_.Screens[stop] = TakeSnapshot(term_);
        return true;
    }

    bool BackToMenu() {
        term_.SendKey(PtyKey::Enter);
        return Menu();
    }

    bool FileWritten() {
        const std::string file = directory_ + "/Alex.APP";
        struct stat st {};
        if (!term_.WaitUntil([&] { return stat(file.c_str(), &st) == 0; }, Timeout)) return Fail("no " + file);
        return true;
    }

    bool Quit() {
        record_.End = term_.WaitForExit(Timeout);
        if (record_.End.TimedOut) return Fail("still running after Quit");
        record_.Screens[QuitScreen] = TakeSnapshot(term_);
        record_.ModesAtEnd = term_.Modes();
        record_.Output = term_.Output();
        record_.File = ReadWholeFile(directory_ + "/Alex.APP");
        return true;
    }

    const Kind& kind_;
    std::string directory_;
    RunRecord& record_;
    PtyTerminal term_;
};

// The first byte above 127 in what the program wrote, or npos.
size_t FirstHighByte(const std::string& out) {
    for (size_t i = 0; i < out.size(); ++i)
        if (static_cast<unsigned char>(out[i]) >= 0x80) return i;
    return std::string::npos;
}

const ScreenCell& CellOf(const ScreenSnapshot& s, int column, int row) {
    return s.Cells[static_cast<size_t>((row - 1) * s.Columns + column - 1)];
}

std::string TextOf(const ScreenSnapshot& s, int column, int row, int length) {
    std::string text;
    for (int c = column; c < column + length; ++c)
        text += s.Cells[static_cast<size_t>((row - 1) * s.Columns + c - 1)].Text;
    return text;
}

class TerminalMatrix : public ::testing::TestWithParam<Kind> {};

TEST_P(TerminalMatrix, TypicalRunLooksAndSavesTheSame) {
    const Kind& kind = GetParam();
    const bool isReference = std::string(kind.Name) == Reference.Name;
    const std::string kindDirectory = MakeTempDirectory();
    const std::string referenceDirectory = MakeTempDirectory();
    ASSERT_FALSE(kindDirectory.empty());
    ASSERT_FALSE(referenceDirectory.empty());

    RunRecord run;
    RunRecord reference;
    {
        std::thread beside;
        if (!isReference)
            beside = std::thread([&] { TypicalRunDriver(Reference, referenceDirectory, reference).Drive(); });
        TypicalRunDriver(kind, kindDirectory, run).Drive();
        if (beside.joinable()) beside.join();
    }
    ASSERT_EQ(run.Failure, "");
    ASSERT_EQ(reference.Failure, "") << "the reference run";
    if (isReference) reference = run;

    // The program ended as after any Quit, the terminal usable again.
    EXPECT_TRUE(run.End.Exited) << "signal " << run.End.Signal;
    EXPECT_EQ(run.End.Code, 0);
    EXPECT_EQ(run.ModesAtEnd.c_lflag & (ICANON | ECHO | ISIG), tcflag_t{ICANON | ECHO | ISIG});
    EXPECT_NE(run.ModesAtEnd.c_oflag & OPOST, 0u);

    // The same file whatever the terminal, and the one a sysop expects.
    EXPECT_EQ(run.File, reference.File);
    EXPECT_NE(run.File.find("The_Quiet_Harbor,Millbrook_TX,Alex_Sampleton,1-214-555-2000,9600"), std::string::npos)
        << run.File;

    // The fade went the terminal's way, and its palette is its own again.
    if (kind.HowFades == Fade::Palette) {
        EXPECT_TRUE(run.PaletteChanged) << "no palette changes during the fade";
        EXPECT_EQ(LastPaletteString(run.Output), PaletteString::OwnColours)
            << "the terminal's palette is not given back at the end";
    } else {
        EXPECT_FALSE(run.PaletteChanged) << "palette changes sent to a terminal that cannot take them";
        EXPECT_TRUE(run.DarkerCellsDrawn) << "the fade did not draw darker cells";
    }

    // Nothing but text for the screen.
    if (!Utf8(kind)) {
        size_t high = FirstHighByte(run.Output);
        EXPECT_EQ(high, std::string::npos) << "a byte above 127 at offset " << high << " without UTF-8";
    }

    // Each stop looks as in the reference run, and has what belongs there.
    CompareOptions options;
    options.StandIns = !Utf8(kind);
    for (int stop = 0; stop < Stops; ++stop) {
        SCOPED_TRACE(StopNames[stop]);
        const ScreenSnapshot& shown = run.Screens[stop];
        EXPECT_EQ(StrayText(shown.Text), "") << shown.Text;
        options.BannerRows = BannerRows[stop];
        options.PromptRow = stop == QuitScreen || stop == MainScreen ? 0 : 23;
        EXPECT_EQ(ScreenDifference(reference.Screens[stop], shown, options), "") << shown.Text;
    }

    const ScreenSnapshot& menu = run.Screens[MainScreen];
    EXPECT_EQ(CellOf(menu, 29, 10).Foreground, 5) << "the box in magenta";
    EXPECT_EQ(CellOf(menu, 30, 11).Foreground, 0) << "the bar black on light grey";
    EXPECT_EQ(CellOf(menu, 30, 11).Background, 7);
    int banner = CellOf(menu, 1, 8).Foreground;
    EXPECT_TRUE(banner >= 1 && banner <= 14) << banner;
    for (int r = 1; r <= 8; ++r)
        for (int c = 1; c <= 79; ++c)
            if (CellOf(menu, c, r).Text != " ") {
                EXPECT_EQ(CellOf(menu, c, r).Foreground, banner) << "column " << c << ", row " << r;
            }

    const ScreenSnapshot& form = run.Screens[FinishedForm];
    EXPECT_EQ(TextOf(form, 9, 9, 28), "BBS Name   :The Quiet Harbor");
    EXPECT_EQ(TextOf(form, 63, 12, 10), "75001-1234");
    EXPECT_EQ(TextOf(form, 21, 14, 13), "(214)555-1000");
    EXPECT_EQ(CellOf(form, 21, 9).Foreground, 7) << "answers light grey on blue";
    EXPECT_EQ(CellOf(form, 21, 9).Background, 1);
    EXPECT_EQ(CellOf(form, 68, 12).Foreground, 15) << "separators white, bright through bold on eight colours";

    const ScreenSnapshot& echos = run.Screens[ReviewEchos];
    EXPECT_EQ(TextOf(echos, 26, 3, 10), "Sysop Echo");
    EXPECT_EQ(CellOf(echos, 26, 3).Foreground, 5);

    const ScreenSnapshot& quit = run.Screens[QuitScreen];
    EXPECT_NE(TextOf(quit, 1, 19, 80).find("Harbor Light BBS"), std::string::npos);
    EXPECT_EQ(CellOf(quit, 1, 19).Foreground, 14) << "the advertisement yellow, bright through bold";
    EXPECT_EQ(CellOf(quit, 8, 2).Foreground, 4) << "the banner red";
    EXPECT_EQ(quit.Text.find("No Choice Was Made"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TerminalMatrix, ::testing::ValuesIn(Kinds),
                         [](const ::testing::TestParamInfo<Kind>& kind) { return std::string(kind.param.Name); });

}  // namespace
