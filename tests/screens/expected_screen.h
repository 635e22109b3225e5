// What a finished screen should hold, cell by cell, and the means to stop
// a screen while its continue prompt waits so that it can be compared.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string_view>

#include "console/console.h"

struct ExpectedScreen {
    Cell Cells[ScreenRows][ScreenColumns];
};

// Every cell a blank in `attr`.
ExpectedScreen BlankScreen(uint8_t attr);
// Text from (column, row) on, in one attribute; it must fit on the row.
void Put(ExpectedScreen& screen, int column, int row, std::string_view text, uint8_t attr);
// The same text in the cells from `column`, one cell per character.
void PutRun(ExpectedScreen& screen, int column, int row, int count, char character, uint8_t attr);
// The screen moved up one row; the new bottom row blank in `attr`.
void ScrollUp(ExpectedScreen& screen, uint8_t attr);

// Compares the console's video memory with `expected`, naming the first
// differing cell and showing the whole screen.
::testing::AssertionResult ScreenMatches(const ExpectedScreen& expected);

// The continue prompt as it stands before its letter starts running:
// white on `background` from column 28 of row 23.
void PutPrompt(ExpectedScreen& screen, int background);

// Runs `screen` with a Ctrl-Break timed to arrive during the first pause
// of the prompt that starts at `promptAtMs` of virtual time. The break
// leaves "^C" at the start of row 24, where the cursor stands then, and
// ends the run; true when the run ended that way.
bool RunUntilPrompt(const std::function<void()>& screen, int64_t promptAtMs);

// The "^C" that the break of RunUntilPrompt leaves, white on `background`.
void PutBreakMark(ExpectedScreen& screen, int background);

// Milliseconds a field's opening flash takes.
constexpr int64_t FlashMs = 300;

// Whether a darkened palette was ever shown: the fade ran.
bool PaletteFaded();
