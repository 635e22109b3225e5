// Video memory and the writing routines: wrap after column 80, scroll when
// the cursor leaves row 25, clearing in TextAttr.
#include <cstring>

#include "console/backend.h"
#include "console/break_check.h"
#include "console/console.h"

Cell VideoMemory[ScreenRows][ScreenColumns];
uint32_t DirtyRows = 0;
uint8_t TextAttr = 0x07;
uint8_t StartupAttr = 0x07;

namespace {

int cursorColumn = 1;  // 1-80
int cursorRow = 1;     // 1-25

constexpr uint32_t AllRows = (1u << ScreenRows) - 1;

void MarkRow(int row) { DirtyRows |= 1u << (row - 1); }

void BlankCells(int row, int fromColumn, int toColumn) {
    for (int c = fromColumn; c <= toColumn; ++c) VideoMemory[row - 1][c - 1] = {' ', TextAttr};
    MarkRow(row);
}

void ScrollUp() {
    std::memmove(&VideoMemory[0], &VideoMemory[1], sizeof(VideoMemory[0]) * (ScreenRows - 1));
    BlankCells(ScreenRows, 1, ScreenColumns);
    DirtyRows = AllRows;
}

void NextRow() {
    cursorColumn = 1;
    if (cursorRow == ScreenRows)
        ScrollUp();
    else
        ++cursorRow;
}

void WriteCell(uint8_t character) {
    VideoMemory[cursorRow - 1][cursorColumn - 1] = {character, TextAttr};
    MarkRow(cursorRow);
    if (cursorColumn == ScreenColumns)
        NextRow();
    else
        ++cursorColumn;
}

}  // namespace

void ClearScreen() {
    CheckBreak();
    for (int r = 1; r <= ScreenRows; ++r) BlankCells(r, 1, ScreenColumns);
    cursorColumn = 1;
    cursorRow = 1;
}

void ClearToLineEnd() {
    CheckBreak();
    BlankCells(cursorRow, cursorColumn, ScreenColumns);
}

void MoveCursor(int column, int row) {
    // Coordinates off the screen leave the cursor where it is.
    if (column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows) return;
    cursorColumn = column;
    cursorRow = row;
}

int CursorColumn() { return cursorColumn; }
int CursorRow() { return cursorRow; }

void SetForeground(int colour) {
    TextAttr = static_cast<uint8_t>((TextAttr & 0x70) | (colour & 0x0F));
}

void SetBackground(int colour) {
    TextAttr = static_cast<uint8_t>((TextAttr & 0x8F) | ((colour & 0x07) << 4));
}

void PutText(std::string_view text) {
    CheckBreak();
    for (char ch : text) WriteCell(static_cast<uint8_t>(ch));
}

void PutChar(uint8_t character) {
    CheckBreak();
    WriteCell(character);
}

void PutLine(std::string_view text) {
    PutText(text);
    NextRow();
}

void ResetScreenMemory() {
    TextAttr = StartupAttr;
    for (int r = 1; r <= ScreenRows; ++r) BlankCells(r, 1, ScreenColumns);
    cursorColumn = 1;
    cursorRow = 1;
}
