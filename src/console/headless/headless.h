// The headless console: the same video memory, a script of keys, a virtual
// clock that waits advance without sleeping, and a record of what reached
// the speaker and the palette. Tests and the fuzzer drive the program with it.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"
#include "console/console.h"

// The headless device; HeadlessReset makes it the console's.
extern const ConsoleBackend HeadlessBackend;

// Thrown instead of ending the process.
struct ProgramEnded {
    int Status;
};

// Thrown when the program waits for a key and the script has none left, or
// waits ten virtual minutes with no key left to come.
struct ScriptExhausted : std::runtime_error {
    ScriptExhausted() : std::runtime_error("the program waits for a key the script does not have") {}
};

struct ToneEvent {
    int64_t AtUs;
    int Hz;  // 0 = off
};

using PaletteState = std::array<DacEntry, 256>;

// Forgets every key, tone and palette record and sets the clock to 0.
void HeadlessReset();
// Keys that become available at the given virtual time (default: at once).
void HeadlessType(std::string_view bytes);
void HeadlessTypeAt(int64_t atMs, std::string_view bytes);
// Extended key: 0 then the scan code.
std::string ExtendedKey(uint8_t scanCode);
int64_t HeadlessNowUs();
// Moves the virtual clock on to atUs (never back), handing over the keys due.
void HeadlessAdvanceTo(int64_t atUs);
double HeadlessNowMs();
// Key bytes the script still holds (not yet handed to the program).
size_t HeadlessKeysLeft();
// Ctrl-Break arrives at the given virtual time.
void HeadlessBreakAt(int64_t atMs);

extern std::vector<ToneEvent> HeadlessTones;
// One state each time a changed palette was shown.
extern std::vector<PaletteState> HeadlessPalettes;
// How many times the screen was shown.
extern int HeadlessPresents;

// The text of row r (1-based), columns 1-80, as code page 437 bytes.
std::string ScreenRowText(int row);
// Same, with trailing blanks removed.
std::string ScreenRowTrimmed(int row);
uint8_t AttrAt(int column, int row);
uint8_t CharAt(int column, int row);
// The whole screen as 25 lines of UTF-8, for failure messages.
std::string ScreenDump();
// Code page 437 to UTF-8, for messages and comparisons.
std::string Cp437ToUtf8(std::string_view bytes);
