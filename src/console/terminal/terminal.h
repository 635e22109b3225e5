// Shared state of the terminal console's pieces (ncursesw on the
// controlling terminal). Only the files in this folder include it.
#pragma once

#include <curses.h>

#include <cstdint>

// The terminal's file descriptor (input; output goes to the same device).
extern int TerminalFd;
// Between a successful start and the restoration at exit.
extern bool TerminalUp;

// Glyphs: code page 437 through Unicode, or the line-drawing set and ASCII
// where the locale cannot show Unicode.
void StartGlyphs();
void MakeCell(cchar_t& cell, uint8_t character, attr_t attrs, short pair);

// Colours: the colour pairs, the palette and the imitated palette fade.
void StartColours();
// Rendition of a cell attribute byte.
void CellLook(uint8_t attr, attr_t& attrs, short& pair);
// Brings the terminal's colours in line with the console's palette; true when
// every cell must be drawn again (an imitated fade changed step).
bool SyncPalette();
// The terminal forgot the palette (after a suspension): send it again.
void ForgetSentPalette();
// Just before and just after endwin.
void ColoursAtExit();
void ColoursAfterEndwin();

// Drawing.
void RedrawEverything();
// Set at exit: the last screen is drawn even into a window too small for it.
extern bool DrawEvenIfSmall;
bool WindowTooSmall();
void ApplyTerminalSize();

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
// only between the library's updates (it has sent everything then).
void SendToTerminal(const char* capability);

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
