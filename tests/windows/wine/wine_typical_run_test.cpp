// The typical run (the intro, the form, the sign-up, both review pages, a
// save and Quit) of vornapp.exe under Wine, beside the same run of the Linux
// program: every stop must look the same, cell for cell, and the saved file
// must be the same byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "screen_snapshot.h"
#include "typical_answers.h"
#include "vornapp_session.h"
#include "wine_session.h"

namespace {

// Wine is slower to start and to draw than the terminal.
constexpr int Timeout = 60000;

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

// Rows of each stop that show the main screen's banner, whose colour is
// chosen at random.
const int BannerRows[Stops] = {0, 8, 6, 0, 0, 0, 0, 0, 0};

struct RunRecord {
    ScreenSnapshot Screens[Stops];
    // Per stop, row by row: the cell shows the terminal's default background.
    std::vector<bool> DefaultBackground[Stops];
    bool DarkerCellsDrawn = false;
    std::string File;
    ExitResult End;
    int CursorColumnAtEnd = 0, CursorRowAtEnd = 0;
    std::string Failure;
};

class TypicalRunDriver {
public:
    TypicalRunDriver(const PtyOptions& options, const std::string& directory, RunRecord& record)
        : options_(options), directory_(directory), record_(record) {}

    bool Drive() {
        return Intro() && Choose(1) && Wait("BBS Name   :", 0) && Type(TypicalFormKeys) && AtPrompt(FinishedForm) &&
               BackToMenu() && Choose(3) && Wait("Available Echo's from Vorn Net Net", 0) && Type(TypicalEchoKeys) &&
               AtPrompt(SignUp) && BackToMenu() && Choose(4) && Wait("Your BBS Name:", 2) &&
               AtPrompt(ReviewAnswers) && Type("\r") && Wait("I want these echo's turned on!", 1) &&
               AtPrompt(ReviewEchos) && BackToMenu() && Choose(5) && Wait("Cool......", 1) && AtPrompt(SaveMessage) &&
               EnterDuringTheAnimation() && FileWritten() && AtPrompt(Saved) && BackToMenu() && Choose(6) && Quit();
    }

private:
    bool Fail(const std::string& what) {
        record_.Failure = what + "\n" + DescribeScreen(term_);
        return false;
    }

    bool Intro() {
        if (!term_.Start(options_)) return Fail("could not start: " + term_.Error());
        if (!WaitForPromptAnimating(term_, Timeout)) return Fail("no intro prompt");
        Snap(IntroScreen);
        // The rule under the logo, light red, is drawn darker as the screen fades.
        const PtyCell rule = term_.CellAt(1, 16);
        term_.SendKey(PtyKey::Enter);
        bool gone = term_.WaitUntil(
            [&] {
                PtyCell now = term_.CellAt(1, 16);
                if (now.Text == rule.Text && now.RawForeground != rule.RawForeground) record_.DarkerCellsDrawn = true;
                return !IntroPromptShown(term_);
            },
            Timeout);
        if (!gone) return Fail("the intro's fade does not end");
        return Menu(MainScreen);
    }

    void Snap(int stop) {
        record_.Screens[stop] = TakeSnapshot(term_);
        record_.DefaultBackground[stop].clear();
        for (int r = 1; r <= term_.Rows(); ++r)
            for (int c = 1; c <= term_.Columns(); ++c)
                record_.DefaultBackground[stop].push_back(term_.CellAt(c, r).DefaultBackground);
    }

    bool Menu(int stop = -1) {
        if (!WaitForMainMenu(term_, Timeout)) return Fail("the main menu does not come back");
        if (stop >= 0) Snap(stop);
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
        Snap(stop);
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

    // Enter at the save message's prompt in the middle of the prompt's
    // animation (the cursor on the prompt's row, a frame other than the
    // last, which is followed at once by the prompt drawn afresh with the
    // cursor under it): pressed while the cursor waits under the prompt,
    // the save's line breaks scroll the screen one row, a difference of
    // timing the program has by design.
    bool EnterDuringTheAnimation() {
        if (!term_.WaitUntil([&] { return term_.CursorRow() == 23 && term_.Text(28, 23, 11) != "Press eNTER"; },
                             Timeout))
            return Fail("the prompt's animation does not run");
        term_.SendKey(PtyKey::Enter);
        return true;
    }

    // The quit screen stands (its advertisement in yellow on rows 19-21)
    // while the chirps play, before the program ends; once it has ended,
    // all it wrote has been read.
    bool Quit() {
        auto advertisement = [&] {
            for (int r = 19; r <= 21; ++r) {
                const std::string row = term_.RowText(r);
                size_t first = row.find_first_not_of(' ');
                if (first == std::string::npos || term_.CellAt(static_cast<int>(first) + 1, r).Foreground != 14)
                    return false;
            }
            return true;
        };
        if (!term_.WaitUntil(advertisement, Timeout)) return Fail("no quit screen");
        record_.End = term_.WaitForExit(Timeout);
        if (record_.End.TimedOut) return Fail("still running after Quit");
        Snap(QuitScreen);
        record_.CursorColumnAtEnd = term_.CursorColumn();
        record_.CursorRowAtEnd = term_.CursorRow();
        record_.File = ReadWholeFile(directory_ + "/Alex.APP");
        return true;
    }

    PtyOptions options_;
    std::string directory_;
    RunRecord& record_;
    PtyTerminal term_;
};

// Wine's console, drawing into a terminal, keeps its own idea of the
// colours the terminal has, and loses track of the background in two ways:
// it resets all colours (ESC [ m) to write a light grey foreground but does
// not send the background again when its idea of it is unchanged (light
// grey on blue after another colour on blue shows on the terminal's default
// background), and it sends no background at all for light grey on black
// (attribute 7) when the foreground stays light grey (light grey on black
// after light grey on blue stays blue). Which cells it hits depends on the
// order it happens to draw them in. So a cell may show the wrong background
// in just these two ways, as long as its character and foreground are
// right; everything else must match exactly.
bool WineBackgroundFault(const ScreenCell& expected, const ScreenCell& shown, bool shownOnDefault) {
    if (expected.Text != shown.Text || expected.Foreground != shown.Foreground) return false;
    if (shown.Background == 0 && shownOnDefault && expected.Background != 0) return true;
    return expected.Foreground == 7 && expected.Background == 0 && shown.Background != 0;
}

// The screens' difference, less the cells Wine is known to draw on the
// wrong background (see above); how many those were in *lost.
std::string WineScreenDifference(const ScreenSnapshot& expected, ScreenSnapshot shown,
                                 const std::vector<bool>& defaultBackground, CompareOptions options, int* lost) {
    *lost = 0;
    for (size_t i = 0; i < shown.Cells.size() && i < expected.Cells.size(); ++i) {
        if (!WineBackgroundFault(expected.Cells[i], shown.Cells[i], defaultBackground[i])) continue;
        shown.Cells[i].Background = expected.Cells[i].Background;
        ++*lost;
    }
    return ScreenDifference(expected, shown, options);
}

const ScreenCell& CellOf(const ScreenSnapshot& s, int column, int row) {
    return s.Cells[static_cast<size_t>((row - 1) * s.Columns + column - 1)];
}

}  // namespace

TEST(WineTypicalRun, LooksAndSavesAsOnLinux) {
    ASSERT_EQ(WineSetupProblem(), "");
    const std::string wineDirectory = MakeTempDirectory();
    const std::string linuxDirectory = MakeTempDirectory();
    ASSERT_FALSE(wineDirectory.empty());
    ASSERT_FALSE(linuxDirectory.empty());

    RunRecord wine;
    RunRecord onLinux;
    {
        std::thread beside([&] {
            TypicalRunDriver(VornappOptions(80, 25, linuxDirectory), linuxDirectory, onLinux).Drive();
        });
        TypicalRunDriver(WineOptions(wineDirectory), wineDirectory, wine).Drive();
        beside.join();
    }
    ASSERT_EQ(wine.Failure, "");
    ASSERT_EQ(onLinux.Failure, "") << "the Linux run";

    EXPECT_TRUE(wine.End.Exited) << "signal " << wine.End.Signal;
    EXPECT_EQ(wine.End.Code, 0);

    EXPECT_EQ(wine.File, onLinux.File);
    EXPECT_NE(wine.File.find("The_Quiet_Harbor,Millbrook_TX,Alex_Sampleton,1-214-555-2000,9600"), std::string::npos)
        << wine.File;

    // Wine's console has no colour table of its own: the fade is drawn.
    EXPECT_TRUE(wine.DarkerCellsDrawn) << "the fade did not draw darker cells";

    CompareOptions options;
    for (int stop = 0; stop < Stops; ++stop) {
        SCOPED_TRACE(StopNames[stop]);
        const ScreenSnapshot& shown = wine.Screens[stop];
        EXPECT_EQ(StrayText(shown.Text), "") << shown.Text;
        options.BannerRows = BannerRows[stop];
        options.PromptRow = stop == QuitScreen || stop == MainScreen ? 0 : 23;
        int lost = 0;
        EXPECT_EQ(WineScreenDifference(onLinux.Screens[stop], shown, wine.DefaultBackground[stop], options, &lost), "")
            << shown.Text;
        if (lost > 0) std::printf("%s: %d cells on a background Wine lost track of\n", StopNames[stop], lost);
    }

    const ScreenSnapshot& menu = wine.Screens[MainScreen];
    EXPECT_EQ(CellOf(menu, 29, 10).Foreground, 5) << "the box in magenta";
    EXPECT_EQ(CellOf(menu, 30, 11).Background, 7) << "the bar on light grey";
    const ScreenSnapshot& quit = wine.Screens[QuitScreen];
    EXPECT_EQ(CellOf(quit, 1, 19).Foreground, 14) << "the advertisement yellow";
    EXPECT_EQ(CellOf(quit, 8, 2).Foreground, 4) << "the banner red";
    // The last screen stays, the cursor where the program left it.
    EXPECT_EQ(wine.CursorRowAtEnd, onLinux.CursorRowAtEnd);
    EXPECT_EQ(wine.CursorColumnAtEnd, onLinux.CursorColumnAtEnd);
}
