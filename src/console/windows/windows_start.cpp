// Bringing the console up and handing it back at exit. The program draws
// into a screen buffer of its own, 80x25, made active for the run; at exit
// the buffer the console had comes back (with its size, its window and its
// scroll-back) and the last screen is copied into it below what was there,
// so that it stays on display.
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstdlib>

#include "console/backend.h"
#include "console/console.h"
#include "console/windows/windows_backend.h"
#include "console/windows/windows_console.h"
#include "console/windows/windows_control_events.h"
#include "console/windows/windows_tone.h"

HANDLE ConsoleIn = INVALID_HANDLE_VALUE;
HANDLE ConsoleOut = INVALID_HANDLE_VALUE;
bool ConsoleUp = false;

namespace {

HANDLE originalOut = INVALID_HANDLE_VALUE;  // the buffer the console had
bool ownBuffer = false;
DWORD savedInputMode = 0;
bool haveInputMode = false;
UINT savedOutputCodePage = 0;
bool timerRaised = false;

bool IsConsole(DWORD which) {
    DWORD mode = 0;
    HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// The buffer and its window to 80x25 where the console lets the program
// size them (a terminal that hosts the console keeps its own size).
void SizeBuffer(HANDLE buffer) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(buffer, &info)) return;
    // The window must fit in the buffer at every step: first shrink it to
    // what both sizes allow, then set the buffer, then the window.
    SHORT width = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
    SHORT height = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
    SMALL_RECT small{0, 0, static_cast<SHORT>((width < ScreenColumns ? width : ScreenColumns) - 1),
                     static_cast<SHORT>((height < ScreenRows ? height : ScreenRows) - 1)};
    SetConsoleWindowInfo(buffer, TRUE, &small);
    SetConsoleScreenBufferSize(buffer, COORD{ScreenColumns, ScreenRows});
    SMALL_RECT whole{0, 0, ScreenColumns - 1, ScreenRows - 1};
    SetConsoleWindowInfo(buffer, TRUE, &whole);
}

// The last screen into the console's own buffer, on fresh rows below its
// cursor, with the cursor where the program's stood: the shell goes on
// below the program's last text.
void LeaveLastScreen() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(originalOut, &info)) return;
    int width = info.dwSize.X < ScreenColumns ? info.dwSize.X : ScreenColumns;
    int height = info.dwSize.Y < ScreenRows ? info.dwSize.Y : ScreenRows;
    if (width <= 0 || height <= 0) return;
    int top = info.dwCursorPosition.Y + (info.dwCursorPosition.X > 0 ? 1 : 0);
    int excess = top + height - info.dwSize.Y;
    if (excess > 0) {
        // Room at the bottom: the buffer's content moves up.
        SMALL_RECT all{0, 0, static_cast<SHORT>(info.dwSize.X - 1), static_cast<SHORT>(info.dwSize.Y - 1)};
        CHAR_INFO fill{};
        fill.Char.AsciiChar = ' ';
        fill.Attributes = info.wAttributes;
        ScrollConsoleScreenBufferA(originalOut, &all, nullptr, COORD{0, static_cast<SHORT>(-excess)}, &fill);
        top -= excess;
    }
    CHAR_INFO cells[ScreenRows * ScreenColumns];
    for (int r = 0; r < ScreenRows; ++r)
        for (int c = 0; c < ScreenColumns; ++c) {
            cells[r * ScreenColumns + c].Char.AsciiChar = static_cast<CHAR>(VideoMemory[r][c].Char);
            cells[r * ScreenColumns + c].Attributes = static_cast<WORD>(VideoMemory[r][c].Attr & 0x7F);
        }
    SMALL_RECT area{0, static_cast<SHORT>(top), static_cast<SHORT>(width - 1), static_cast<SHORT>(top + height - 1)};
    WriteConsoleOutputA(originalOut, cells, COORD{ScreenColumns, ScreenRows}, COORD{0, 0}, &area);
    int row = top + CursorRow() - 1;
    int column = CursorColumn() - 1;
    if (row > top + height - 1) row = top + height - 1;
    if (column > width - 1) column = width - 1;
    SetConsoleCursorPosition(originalOut, COORD{static_cast<SHORT>(column), static_cast<SHORT>(row)});
}

void RestoreConsole() {
    RestoreColourTable(originalOut);
    if (ownBuffer) {
        SetConsoleActiveScreenBuffer(originalOut);
        LeaveLastScreen();
        CloseHandle(ConsoleOut);
        ConsoleOut = originalOut;
        ownBuffer = false;
    }
    if (savedOutputCodePage != 0) SetConsoleOutputCP(savedOutputCodePage);
    if (haveInputMode) SetConsoleMode(ConsoleIn, savedInputMode);
    RemoveControlHandler();
    if (timerRaised) timeEndPeriod(1);
    timerRaised = false;
}

}  // namespace

bool StandardStreamsAreConsoles() { return IsConsole(STD_INPUT_HANDLE) && IsConsole(STD_OUTPUT_HANDLE); }

void WindowsStart() {
    ConsoleIn = GetStdHandle(STD_INPUT_HANDLE);
    originalOut = GetStdHandle(STD_OUTPUT_HANDLE);
    ConsoleOut = originalOut;
    if (GetConsoleMode(ConsoleIn, &savedInputMode)) {
        haveInputMode = true;
        // Keys one by one, unechoed; Ctrl-C as a key rather than a signal.
        // QuickEdit and the other extended settings stay as the user has them.
        DWORD mode = savedInputMode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT |
                                                          ENABLE_ECHO_INPUT | ENABLE_WINDOW_INPUT |
                                                          ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
        SetConsoleMode(ConsoleIn, mode);
    }
    InstallControlHandler();
    // Pauses to the millisecond, as the tunes need.
    timerRaised = timeBeginPeriod(1) == TIMERR_NOERROR;

    savedOutputCodePage = GetConsoleOutputCP();
    if (!SetConsoleOutputCP(437)) savedOutputCodePage = 0;

    HANDLE buffer = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                              nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (buffer != INVALID_HANDLE_VALUE && SetConsoleActiveScreenBuffer(buffer)) {
        ConsoleOut = buffer;
        ownBuffer = true;
    } else if (buffer != INVALID_HANDLE_VALUE) {
        CloseHandle(buffer);
    }
    SizeBuffer(ConsoleOut);
    CONSOLE_CURSOR_INFO cursor{25, TRUE};
    SetConsoleCursorInfo(ConsoleOut, &cursor);
    StartDrawing();
    ConsoleUp = true;
}

void WindowsExit(int status) {
    WindowsToneShutdown();
    if (ConsoleUp) {
        WindowsPresent();
        RestoreConsole();
        ConsoleUp = false;
    }
    std::fflush(nullptr);
    std::exit(status);
}

void EndOnHangup() {
    // The console is going away: nothing to give back to it.
    WindowsToneShutdown();
    ConsoleUp = false;
    std::fflush(nullptr);
    SignalEnded();
    std::_Exit(129);
}

void WindowsTone(int hz) { WindowsToneOn(hz); }

const ConsoleBackend WindowsConsoleBackend = {
    WindowsStart, WindowsPresent, WindowsNowUs, WindowsWait, WindowsTone, WindowsExit,
};
