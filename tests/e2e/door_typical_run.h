// The typical run (the intro, the form, the sign-up, both review pages, a
// save, Quit) driven the same way on the pty (an xterm, the reference) and on
// a BBS caller's terminal, with the screens taken at the same stops.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>

#include "bbs_client.h"
#include "screen_snapshot.h"
#include "typical_answers.h"
#include "vornapp_session.h"

enum DoorStop {
    IntroStop,
    MainStop,
    FormStop,
    SignUpStop,
    ReviewAnswersStop,
    ReviewEchosStop,
    SaveMessageStop,
    SavedStop,
    QuitStop,
    DoorStops
};

inline const char* const DoorStopNames[DoorStops] = {
    "the intro",   "the main screen", "the finished form", "the sign-up", "the review's first page",
    "the review's echo page", "the save message", "after the save", "the quit screen",
};

// Rows of each stop that show the main screen's banner, drawn in a colour
// chosen at random.
inline const int DoorBannerRows[DoorStops] = {0, 8, 6, 0, 0, 0, 0, 0, 0};

struct DoorRunRecord {
    ScreenSnapshot Screens[DoorStops];
    std::string FadeOutput;  // what arrived during the intro's fade
    bool DarkerCellsDrawn = false;
    ExitResult End;
    std::string Failure;
};

// A blank cell's foreground cannot be seen, and a BBS terminal is sent only
// its background: blanks compare by background alone.
inline void IgnoreBlankForegrounds(ScreenSnapshot& snapshot) {
    for (ScreenCell& cell : snapshot.Cells)
        if (cell.Text == " " || cell.Text == "\u00A0") cell.Foreground = -1;
}

// Drives one run on `term` (PtyTerminal or BbsClient, started already);
// `savedFile` is where the save must land. False at the first step that
// fails, with the record saying why.
template <typename Term>
bool DriveTypicalRun(Term& term, const std::string& savedFile, DoorRunRecord& record, int timeoutMs = 30000) {
    auto fail = [&](const std::string& what) {
        record.Failure = what + "\n" + DescribeScreen(term);
        return false;
    };
    auto prompt = [&](DoorStop stop) {
        if (!WaitForPromptAnimating(term, timeoutMs)) return fail(std::string("no prompt at ") + DoorStopNames[stop]);
        record.Screens[stop] = TakeSnapshot(term);
        return true;
    };
    auto choose = [&](int entry) {
        for (int i = 1; i < entry; ++i) SendDown(term);
        if (!term.WaitUntil([&] { return MenuBarEntry(term) == entry; }, timeoutMs))
            return fail("the bar does not reach entry " + std::to_string(entry));
        SendEnter(term);
        return true;
    };
    auto menu = [&]() {
        if (!WaitForMainMenu(term, timeoutMs)) return fail("the main menu does not come back");
        return true;
    };
    auto back = [&]() {
        SendEnter(term);
        return menu();
    };
    auto wait = [&](const char* text, int row) {
        if (!term.WaitForText(text, timeoutMs, row)) return fail(std::string("no \"") + text + "\"");
        return true;
    };

    if (!prompt(IntroStop)) return false;
    const std::string rule = record.Screens[IntroStop].Cells[15 * 80].Text;
    const int ruleColour = record.Screens[IntroStop].Cells[15 * 80].Foreground;
    const size_t before = term.Output().size();
    SendEnter(term);
    bool faded = term.WaitUntil(
        [&] {
            ScreenSnapshot now = TakeSnapshot(term);
            const ScreenCell& cell = now.Cells[15 * 80];
            if (cell.Text == rule && cell.Foreground != ruleColour) record.DarkerCellsDrawn = true;
            return !IntroPromptShown(term);
        },
        timeoutMs);
    if (!faded) return fail("the intro's fade does not end");
    record.FadeOutput = term.Output().substr(before);
    if (!menu()) return false;
    record.Screens[MainStop] = TakeSnapshot(term);

    if (!choose(1) || !wait("BBS Name   :", 0)) return false;
    term.Send(TypicalFormKeys);
    if (!prompt(FormStop) || !back()) return false;
    if (!choose(3) || !wait("Available Echo's from Vorn Net Net", 0)) return false;
    term.Send(TypicalEchoKeys);
    if (!prompt(SignUpStop) || !back()) return false;
    if (!choose(4) || !wait("Your BBS Name:", 2) || !prompt(ReviewAnswersStop)) return false;
    SendEnter(term);
    if (!wait("I want these echo's turned on!", 1) || !prompt(ReviewEchosStop) || !back()) return false;
    if (!choose(5) || !wait("Cool......", 1) || !prompt(SaveMessageStop)) return false;
    SendEnter(term);
    struct stat st {};
    if (!term.WaitUntil([&] { return stat(savedFile.c_str(), &st) == 0; }, timeoutMs))
        return fail("no " + savedFile);
    if (!prompt(SavedStop) || !back()) return false;
    if (!choose(6)) return false;
    record.End = term.WaitForExit(timeoutMs);
    if (record.End.TimedOut) return fail("still running after Quit");
    record.Screens[QuitStop] = TakeSnapshot(term);
    return true;
}
