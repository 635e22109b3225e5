// Shared state of the Windows console's pieces. Only the files in this
// folder include it.
#pragma once

#include "console/windows/windows_clock.h"

#include <windows.h>

#include <cstdint>

// The console's input, and the screen buffer the program draws into (its
// own, made active for the run, or the one it found if it could not have one).
extern HANDLE ConsoleIn;
extern HANDLE ConsoleOut;
// Between a successful start and the restoration at exit.
extern bool ConsoleUp;

// Drawing.
// Chooses how the palette is shown: through the console's colour table when
// it has a real one, otherwise by drawing darker colours.
void StartDrawing();
void RedrawEverything();
void WindowsPresent();
// The colour table the console had (where it was changed), given back to
// the program's buffer and to `other`, the console's own.
void RestoreColourTable(HANDLE other);

// The window was closed (or the input went away): ends the program as a
// hang-up does on Linux, with status 129.
[[noreturn]] void EndOnHangup();

// The device's routines (the console reaches them through WindowsConsoleBackend).
void WindowsStart();
void WindowsWait(int64_t deadlineUs, bool stopOnKey);
void WindowsTone(int hz);
[[noreturn]] void WindowsExit(int status);
