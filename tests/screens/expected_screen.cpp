/*
 * Builds the expected picture of a text screen and compares it with the console's video memory,
 * character and attribute alike. A test starts from a blank screen, paints text and scrolls in the
 * order the real screen would, and adds the prompt and break mark last, since a later scroll would
 * move them. The run helper stops the real screen at its prompt by a timed break, which leaves
 * video memory ready for the comparison. The fade check works separately, from the recorded
 * palettes.
 */
#include "expected_screen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "console/headless/headless.h"

ExpectedScreen BlankScreen(uint8_t attr) {
    ExpectedScreen screen;
    for (auto& row : screen.Cells)
        for (Cell& cell : row) cell = {' ', attr};
    return screen;
}

void Put(ExpectedScreen& screen, int column, int row, std::string_view text, uint8_t attr) {
    // Positions count from 1. Text may end exactly in the last column; anything longer fails the
    // test and leaves the picture untouched, so no write runs into the next row.
    if (column < 1 || row < 1 || row > ScreenRows ||
        column - 1 + static_cast<int>(text.size()) > ScreenColumns) {
        ADD_FAILURE() << "expected text off the row: \"" << text << "\" at " << column << "," << row;
        return;
    }
    for (size_t i = 0; i < text.size(); ++i)
        screen.Cells[row - 1][column - 1 + static_cast<int>(i)] = {static_cast<uint8_t>(text[i]), attr};
}

void PutRun(ExpectedScreen& screen, int column, int row, int count, char character, uint8_t attr) {
    Put(screen, column, row, std::string(static_cast<size_t>(count), character), attr);
}

void ScrollUp(ExpectedScreen& screen, uint8_t attr) {
    // The source and target rows overlap, hence memmove. The bottom row is blanked afterwards
    // because the move leaves its old contents in place.
    std::memmove(&screen.Cells[0], &screen.Cells[1], sizeof(screen.Cells[0]) * (ScreenRows - 1));
    for (Cell& cell : screen.Cells[ScreenRows - 1]) cell = {' ', attr};
}

namespace {

std::string Describe(Cell cell) {
    char text[64];
    std::snprintf(text, sizeof text, "'%s' (byte %u) attr 0x%02X",
                  Cp437ToUtf8(std::string(1, static_cast<char>(cell.Char))).c_str(), cell.Char, cell.Attr);
    return text;
}

std::string ExpectedDump(const ExpectedScreen& screen) {
    std::string out;
    for (int r = 0; r < ScreenRows; ++r) {
        std::string row;
        for (const Cell& cell : screen.Cells[r]) row += static_cast<char>(cell.Char);
        char label[8];
        std::snprintf(label, sizeof label, "%02d|", r + 1);
        out += label + Cp437ToUtf8(row) + "|\n";
    }
    return out;
}

}  // namespace

::testing::AssertionResult ScreenMatches(const ExpectedScreen& expected) {
    for (int r = 0; r < ScreenRows; ++r)
        for (int c = 0; c < ScreenColumns; ++c) {
            Cell want = expected.Cells[r][c];
            Cell got = VideoMemory[r][c];
            // The search goes row by row from the top left and stops at the first mismatch, so a
            // blank in the wrong colour counts as a difference too.
            if (want.Char != got.Char || want.Attr != got.Attr)
                return ::testing::AssertionFailure()
                       << "first difference at column " << c + 1 << ", row " << r + 1 << ": expected "
                       << Describe(want) << ", found " << Describe(got) << "\nscreen:\n"
                       << ScreenDump() << "expected:\n"
                       << ExpectedDump(expected);
        }
    return ::testing::AssertionSuccess();
}

void PutPrompt(ExpectedScreen& screen, int background) {
    // The mask keeps the background within three bits, so bit 7 stays clear; background 1 gives
    // 0x1F. The 24 characters fill columns 28 to 51.
    Put(screen, 28, 23, "Press eNTER to continue!", static_cast<uint8_t>(0x0F | (background & 7) << 4));
}

bool RunUntilPrompt(const std::function<void()>& screen, int64_t promptAtMs) {
    // The break must be set before the screen runs. A prompt expected at 600 ms is interrupted at
    // 700 ms.
    HeadlessBreakAt(promptAtMs + 100);
    try {
        screen();
    } catch (const ProgramEnded& ended) {
        // Another exit status gives false, as does a screen that returns by itself before the
        // break; other exceptions pass through to the test.
        return ended.Status == 255;
    }
    return false;
}

void PutBreakMark(ExpectedScreen& screen, int background) {
    Put(screen, 1, 24, "^C", static_cast<uint8_t>(0x0F | (background & 7) << 4));
}

namespace {

int Brightness(const PaletteState& state) {
    int sum = 0;
    for (const DacEntry& entry : state) sum += entry.Red + entry.Green + entry.Blue;
    return sum;
}

}  // namespace

bool PaletteFaded() {
    if (HeadlessPalettes.empty()) return false;
    // The first recorded palette is the reference, so a fade counts as soon as one later state has
    // a lower sum over all its colour components.
    int start = Brightness(HeadlessPalettes.front());
    for (const PaletteState& state : HeadlessPalettes)
        if (Brightness(state) < start) return true;
    return false;
}
