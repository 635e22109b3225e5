// Shared state of the terminal console's pieces (ncursesw on the
// controlling terminal). Only the files in this folder include it.
#pragma once

#include <curses.h>

#include <cstdint>
#include <string>

#include "console/terminal/terminal_writer.h"

// The terminal's file descriptor (input; output goes to the same device).
extern int TerminalFd;
// Between a successful start and the restoration at exit.
extern bool TerminalUp;

// Glyphs: code page 437 through Unicode, or the line-drawing set and ASCII
// where the locale cannot show Unicode.
void StartGlyphs();
bool UnicodeLocale();
// The cell the terminal shows for a character of video memory in `look`.
TermCell MakeCell(uint8_t character, TermLook look);

// Colours: the colour pairs, the palette and the imitated palette fade.
void StartColours();
// Rendition of a cell attribute byte.
TermLook CellLook(uint8_t attr);
// The rendition of the window's own blank cells: the terminal's, or on
// eight colours white on black.
TermLook WindowLook();
// Appends what brings the terminal's colours in line with the console's
// palette; true when every cell must be drawn again (an imitated fade
// changed step).
bool SyncPalette(std::string& out);
// The terminal forgot the palette (after a suspension): send it again.
void ForgetSentPalette();
// Just before and just after endwin.
void ColoursAtExit();
void ColoursAfterEndwin();

// Drawing, through the screen writer once the terminal is up.
void StartDrawing();
void RedrawEverything();
// Set at exit: the last screen is drawn even into a window too small for it.
extern bool DrawEvenIfSmall;
bool WindowTooSmall();
void ApplyTerminalSize();
// The window's size as last read.
int WindowColumns();
int WindowRows();
// Gives the terminal its own rendition back (before the library's end).
void DrawNormal();

// Signals: flags set by the handlers, acted on by the wait loop.
void InstallSignalHandlers();
void PrepareEmergencyRestore();
int WakeFd();
void DrainWake();
// Acts on signals that arrived; true when a Ctrl-Break was passed on.
bool ActOnSignals();
void SuspendProgram();
[[noreturn]] void EndOnSignal(int signal);

// Keys.
void DefineAlternativeKeys();

// Writes a terminal capability straight to the terminal, padding removed;
// the library has sent everything it had by then.
void SendToTerminal(const char* capability);
// Writes bytes to the terminal, all of them.
void WriteToTerminal(const std::string& text);

// Where the terminal's cursor goes when the terminal is handed back.
enum class CursorAtEnd : uint8_t {
    AtConsoleCursor,  // the program ended: its last text stays, the shell goes on below it
    BelowScreen,      // interrupted: on a fresh line under the 25 rows
};
// The device's routines (the console reaches them through TerminalBackend).
void TerminalStart();
void TerminalPresent();
int64_t TerminalNowUs();
void TerminalWait(int64_t deadlineUs, bool stopOnKey);
void TerminalTone(int hz);
[[noreturn]] void TerminalExit(int status);

// endwin, colours and attributes back to the terminal's, the cursor placed.
void RestoreTerminal(CursorAtEnd cursor);
