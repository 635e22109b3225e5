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

// Waits for the main menu to be back and quiet (after a screen returned).
bool WaitForMainMenu(PtyTerminal& term, int timeoutMs = 20000);

// The screen as text with row numbers, for failure messages.
std::string DescribeScreen(const PtyTerminal& term);
