// Starting vornapp in a pty and getting it to its main menu: the common first
// steps of every end-to-end test and benchmark.
#pragma once

#include <string>

#include "pty_terminal.h"

// The built vornapp executable.
std::string VornappPath();

// Options for running vornapp at the given size, in the given directory
// (empty: a scratch directory of the test process, removed when it ends,
// so that a save never lands in the source tree).
PtyOptions VornappOptions(int columns = 80, int rows = 25, const std::string& directory = {});

// A new empty directory under the system's temporary directory; it is
// removed, with what it holds, when the process ends.
std::string MakeTempDirectory();

// True while the intro's continue prompt stands on row 23 (whatever frame
// of its animation is showing).
bool IntroPromptShown(const PtyTerminal& term);
// True when the main menu is on screen and waiting: the box's corners, the
// six entries and the bar on the first one.
bool MainMenuShown(const PtyTerminal& term);
// The 1-based number of the entry under the bar (black on light grey), or 0.
int MenuBarEntry(const PtyTerminal& term);

// Starts vornapp with the options and waits, for up to timeoutMs, until the
// main menu waits for a key. When the intro comes first, its prompt is
// answered with Enter and the fade is waited out. False (with a description
// of the screen in *why, when given) if the menu never showed.
bool StartAtMainMenu(PtyTerminal& term, const PtyOptions& options, int timeoutMs = 20000,
                     std::string* why = nullptr);
bool StartAtMainMenu(PtyTerminal& term, int timeoutMs = 20000, std::string* why = nullptr);
// The same for a vornapp already started in term.
bool ReachMainMenu(PtyTerminal& term, int timeoutMs = 20000, std::string* why = nullptr);

// Waits for the main menu to be back and waiting for a key (after a screen
// returned): MainMenuWaiting.
bool WaitForMainMenu(PtyTerminal& term, int timeoutMs = 20000);

// What the tests wait for, on a pty (PtyTerminal) or a caller's terminal
// (BbsClient) alike. Each is something the program shows, never a stretch
// of quiet, so a busy machine makes a test slower but never wrong.
//
// The main menu waits for a key: it shows (MainMenuShown) and the cursor
// stands where the menu leaves it while it reads, just after the bar on the
// first entry. The cursor is placed last, so the whole screen has arrived.
template <typename Term>
bool MainMenuWaiting(const Term& term) {
    return MainMenuShown(term) && term.CursorColumn() == 49 && term.CursorRow() == 11;
}

// Waits for a screen's continue prompt on row 23 and its animation's first
// frame after it was drawn afresh ("eNTER", then a frame that reads
// otherwise): the screen the prompt ends has then arrived whole, since a
// frame is drawn only after a pause that follows the prompt. The previous
// screen's prompt, left at any frame until the new screen overwrites it,
// does not count: it has to be seen drawn as new first. It costs a fifth of
// a second after the prompt shows. Call it once the prompt before (if any)
// has been answered.
template <typename Term>
bool WaitForPromptAnimating(Term& term, int timeoutMs) {
    bool drawn = false;
    return term.WaitUntil(
        [&] {
            if (!IntroPromptShown(term)) {
                drawn = false;
                return false;
            }
            if (term.Text(34, 23, 5) == "eNTER") {
                drawn = true;
                return false;
            }
            return drawn;
        },
        timeoutMs);
}

// The screen as text with row numbers, for failure messages.
std::string DescribeScreen(const PtyTerminal& term);
