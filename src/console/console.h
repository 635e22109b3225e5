// The console: one 80x25 text screen of cells held in memory (the program's
// video memory), the keyboard queue, the clock, the speaker and the VGA
// palette. Every routine here works on that memory only; a backend shows it
// on a real terminal (or records it, in the tests) whenever the program waits.
#pragma once

#include <cstdint>
#include <string_view>

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;

struct Cell {
    uint8_t Char;  // code page 437
    uint8_t Attr;  // foreground bits 0-3, background bits 4-6, blink bit 7
};

struct DacEntry {
    uint8_t Red, Green, Blue;  // 6-bit components, 0-63
};

// Video memory, row-major, 0-based inside: VideoMemory[row - 1][column - 1].
extern Cell VideoMemory[ScreenRows][ScreenColumns];
// One bit per row (bit 0 = row 1) that changed since the backend last showed it.
extern uint32_t DirtyRows;

// The 256 DAC registers and whether they changed since last shown.
extern DacEntry Palette[256];
extern bool PaletteDirty;

// Attribute of all writing and clearing. May be assigned whole.
extern uint8_t TextAttr;
extern uint8_t StartupAttr;

void StartConsole();

void ClearScreen();
void ClearToLineEnd();
void MoveCursor(int column, int row);
int CursorColumn();
int CursorRow();
void SetForeground(int colour);
void SetBackground(int colour);
void PutText(std::string_view text);
void PutChar(uint8_t character);
void PutLine(std::string_view text = {});

bool KeyWaiting();
uint8_t GetKey();
void Pause(int milliseconds);

void ToneOn(int hz);
void ToneOff();

void ResetTextMode();

// The DAC, as the palette fade reaches it.
DacEntry ReadDac(int index);
void WriteDac(int index, DacEntry entry);
void LoadVgaPalette();
// Waits for the start of the next display frame (70 per second).
void WaitForRetrace();
constexpr int64_t FrameMicroseconds = 1000000 / 70;

// The program's fatal stop: "Runtime error NNN at LOCATION." then exit.
[[noreturn]] void RuntimeError(int code, std::string_view location);
// Ends the process with this status: speaker off, terminal modes restored,
// the last screen left on display.
[[noreturn]] void EndProgram(int status);
// How the program came to end, in a word or two ("quit", "time up",
// "hang-up"), for a log: said by whatever ends it, before the end; the
// first said holds (a hang-up during the last screen of a quit is a quit).
// Empty until said; StartConsole forgets it.
void SetEndReason(std::string_view why);
std::string_view EndReason();

// Used by backends: a decoded key byte arrives, or a Ctrl-Break is seen.
void PushKeyByte(uint8_t byte);
void SignalBreak();
bool KeyQueueEmpty();
// The program's own time on the device's clock: the moment its pauses have
// brought it to, the steps of a tune each counted at its full length from
// where the one before ended (or now, when it has done other things since).
// A backend stamps tone changes with it, so that a tune's steps keep the
// lengths the program asked for whatever the wake-ups and drawing cost.
int64_t ProgramTimeUs();
