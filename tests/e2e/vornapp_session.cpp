/*
 * Runs the program in a pty and steers it to its main menu by what it draws. The screen checks
 * only read cells of the terminal, at fixed 1-based columns and rows, and the waiting functions
 * hand those checks to WaitUntil with a time limit. StartAtMainMenu starts the program and then
 * leaves the rest to ReachMainMenu, which needs a terminal already started. Scratch directories go
 * into one shared list, which an exit handler empties from the disk.
 */
#include "vornapp_session.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#ifndef VORNAPP_PATH
#error "VORNAPP_PATH must name the vornapp executable"
#endif

namespace {

// Leading blanks count, since the texts are compared cell by cell; MainMenuShown adds the trailing
// ones.
const char* const EntryTexts[6] = {
    " Apply to Vorn Net", "See Available Echos", " Sign Up for Echos",
    "  Look at Answers",  "    Save Answers",    "       Quit",
};

std::string Lower(std::string s) {
    // The cast matters because tolower is undefined for negative values, which bytes above 127 can
    // be.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::string VornappPath() { return VORNAPP_PATH; }

namespace {

// Every scratch directory made by this process, removed when it ends.
std::vector<std::string> madeDirectories;
std::string processDirectory;

void RemoveMadeDirectories() {
    // With an error code remove_all reports failure without throwing, which would end the process
    // from inside an exit handler.
    std::error_code ignored;
    for (const std::string& d : madeDirectories) std::filesystem::remove_all(d, ignored);
}

}  // namespace

std::string MakeTempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vornapp-e2e-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so the pattern must be a writable string.
    char* made = mkdtemp(pattern.data());
    if (made == nullptr) return std::string();
    // An empty list means no directory was made yet, so the handler is registered once.
    if (madeDirectories.empty()) std::atexit(RemoveMadeDirectories);
    madeDirectories.emplace_back(made);
    return madeDirectories.back();
}

PtyOptions VornappOptions(int columns, int rows, const std::string& directory) {
    // Made at the first call without a directory, then shared by later ones.
    if (directory.empty() && processDirectory.empty()) processDirectory = MakeTempDirectory();
    PtyOptions o;
    o.Program = VornappPath();
    o.Columns = columns;
    o.Rows = rows;
    o.WorkingDirectory = directory.empty() ? processDirectory : directory;
    return o;
}

bool IntroPromptShown(const PtyTerminal& term) {
    if (term.Rows() < 23) return false;
    // The animation changes the case of letters, so the comparison ignores it.
    return Lower(term.Text(28, 23, 24)) == "press enter to continue!";
}

int MenuBarEntry(const PtyTerminal& term) {
    for (int i = 0; i < 6; ++i) {
        PtyCell c = term.CellAt(30, 11 + i);
        // One cell per row is enough: black on grey at row 13 gives entry 3.
        if (c.Foreground == 0 && c.Background == 7) return i + 1;
    }
    return 0;
}

bool MainMenuShown(const PtyTerminal& term) {
    if (term.Text(29, 10, 1) != "┌" || term.Text(49, 17, 1) != "┘") return false;
    for (int i = 0; i < 6; ++i) {
        std::string text = EntryTexts[i];
        // Pads to the box's inner width: "       Quit" has 11 characters and gains 8 blanks.
        text.resize(19, ' ');
        if (term.Text(30, 11 + i, 19) != text) return false;
    }
    return MenuBarEntry(term) == 1;
}

bool WaitForMainMenu(PtyTerminal& term, int timeoutMs) {
    return term.WaitUntil([&] { return MainMenuWaiting(term); }, timeoutMs);
}

bool ReachMainMenu(PtyTerminal& term, int timeoutMs, std::string* why) {
    // One deadline covers all the waits below, so a slow intro leaves less time for the menu.
    int64_t deadline = PtyTerminal::NowUs() + int64_t{timeoutMs} * 1000;
    auto left = [&] { return static_cast<int>(std::max<int64_t>(0, deadline - PtyTerminal::NowUs()) / 1000); };
    bool ok = term.WaitUntil([&] { return IntroPromptShown(term) || MainMenuShown(term); }, left());
    // Enter is sent for the intro alone; at the menu it would choose the first entry.
    if (ok && IntroPromptShown(term)) {
        term.SendKey(PtyKey::Enter);
        // The prompt stays drawn while the screen fades; it goes with the reset.
        ok = term.WaitUntil([&] { return !IntroPromptShown(term); }, left());
    }
    ok = ok && WaitForMainMenu(term, left());
    if (!ok && why != nullptr) *why = "the main menu did not show; the screen:\n" + DescribeScreen(term);
    return ok;
}

bool StartAtMainMenu(PtyTerminal& term, const PtyOptions& options, int timeoutMs, std::string* why) {
    if (!term.Start(options)) {
        if (why != nullptr) *why = "could not start: " + term.Error();
        return false;
    }
    return ReachMainMenu(term, timeoutMs, why);
}

bool StartAtMainMenu(PtyTerminal& term, int timeoutMs, std::string* why) {
    return StartAtMainMenu(term, VornappOptions(), timeoutMs, why);
}

std::string DescribeScreen(const PtyTerminal& term) {
    std::string out;
    for (int r = 1; r <= term.Rows(); ++r) {
        char number[16];
        std::snprintf(number, sizeof number, "%2d|", r);
        out += number;
        out += term.RowText(r);
        out += "|\n";
    }
    out += "cursor at column " + std::to_string(term.CursorColumn()) + ", row " + std::to_string(term.CursorRow());
    return out;
}
