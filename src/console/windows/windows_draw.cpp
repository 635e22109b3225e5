// Showing video memory: the rows that changed, as cells of code page 437
// bytes with the PC's attribute bytes (the console's attributes have the same
// layout), and the cursor. The palette goes into the console's colour table
// where the console has one; elsewhere a palette change (the fade) is shown
// by drawing the cells in the darker colours nearest to it.
#include <cstdlib>
#include <cstring>

#include "console/colour_quantise.h"
#include "console/console.h"
#include "console/windows/windows_colour_table.h"
#include "console/windows/windows_console.h"

namespace {

constexpr uint32_t AllRows = (1u << ScreenRows) - 1;

enum class PaletteWay : uint8_t {
    ColourTable,  // the console's sixteen colours take the palette's values
    Imitated,     // cells are drawn in darker colours
};
PaletteWay paletteWay = PaletteWay::Imitated;

uint32_t originalTable[16];
bool tableChanged = false;
uint32_t shownTable[16];

bool fadeActive = false;
TextColourMap fadeMap{};

bool drawEverything = true;
int shownColumn = -1, shownRow = -1;

bool ReadTable(HANDLE buffer, uint32_t table[16]) {
    CONSOLE_SCREEN_BUFFER_INFOEX info{};
    info.cbSize = sizeof info;
    if (!GetConsoleScreenBufferInfoEx(buffer, &info)) return false;
    for (int c = 0; c < 16; ++c) table[c] = info.ColorTable[c];
    return true;
}

bool WriteTable(HANDLE buffer, const uint32_t table[16]) {
    CONSOLE_SCREEN_BUFFER_INFOEX info{};
    info.cbSize = sizeof info;
    if (!GetConsoleScreenBufferInfoEx(buffer, &info)) return false;
    for (int c = 0; c < 16; ++c) info.ColorTable[c] = table[c];
    // The window is read back one column and one row smaller than it is
    // set: without this the window shrinks at every change.
    info.srWindow.Right = static_cast<SHORT>(info.srWindow.Right + 1);
    info.srWindow.Bottom = static_cast<SHORT>(info.srWindow.Bottom + 1);
    return SetConsoleScreenBufferInfoEx(buffer, &info) != 0;
}

// A terminal that hosts the console (Windows Terminal) keeps a colour scheme
// of its own, which the console's table does not reach.
bool HostedByTerminal() { return std::getenv("WT_SESSION") != nullptr; }

WORD AttributeOf(uint8_t attr) {
    // The blink bit would show as a bright background: the PC's blinking
    // mode is not imitated, and nothing here sets the bit.
    int fg = attr & 0x0F;
    int bg = (attr >> 4) & 0x07;
    if (fadeActive) {
        fg = fadeMap.Fg[fg];
        bg = fadeMap.Bg[bg];
    }
    return static_cast<WORD>(fg | bg << 4);
}

void DrawRows(int first, int last) {
    CHAR_INFO cells[ScreenRows * ScreenColumns];
    int count = last - first + 1;
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < ScreenColumns; ++c) {
            const Cell& cell = VideoMemory[first + r][c];
            CHAR_INFO& out = cells[r * ScreenColumns + c];
            out.Char.AsciiChar = static_cast<CHAR>(cell.Char);
            out.Attributes = AttributeOf(cell.Attr);
        }
    SMALL_RECT area{0, static_cast<SHORT>(first), ScreenColumns - 1, static_cast<SHORT>(last)};
    WriteConsoleOutputA(ConsoleOut, cells, COORD{ScreenColumns, static_cast<SHORT>(count)}, COORD{0, 0}, &area);
}

// True when every cell must be drawn again (an imitated fade changed step).
bool SyncPalette() {
    if (paletteWay == PaletteWay::ColourTable) {
        uint32_t table[16];
        ColourTableOf(Palette, table);
        if (std::memcmp(table, shownTable, sizeof table) == 0) return false;
        if (WriteTable(ConsoleOut, table)) {
            std::memcpy(shownTable, table, sizeof table);
            tableChanged = true;
            return false;
        }
        // The console took no new colours: show them by drawing from now on.
        paletteWay = PaletteWay::Imitated;
    }
    if (IsDefaultTextPalette(Palette)) {
        bool wasActive = fadeActive;
        fadeActive = false;
        return wasActive;
    }
    TextColourMap map = FadedTextColours(Palette, FadeDepth::TextColours);
    if (fadeActive && SameColourMap(map, fadeMap)) return false;
    fadeMap = map;
    fadeActive = true;
    return true;
}

}  // namespace

void StartDrawing() {
    paletteWay = PaletteWay::Imitated;
    tableChanged = false;
    if (!HostedByTerminal() && ReadTable(ConsoleOut, originalTable) && ColourTableUsable(originalTable)) {
        paletteWay = PaletteWay::ColourTable;
        std::memcpy(shownTable, originalTable, sizeof shownTable);
    }
    fadeActive = false;
    PaletteDirty = true;
    RedrawEverything();
}

void RedrawEverything() {
    drawEverything = true;
    shownColumn = shownRow = -1;
}

void RestoreColourTable(HANDLE other) {
    if (!tableChanged) return;
    // Into both buffers: whether the table is the console's or each
    // buffer's own is the console's affair.
    WriteTable(ConsoleOut, originalTable);
    if (other != ConsoleOut && other != INVALID_HANDLE_VALUE) WriteTable(other, originalTable);
    tableChanged = false;
}

void WindowsPresent() {
    if (!ConsoleUp) return;
    if (PaletteDirty) {
        if (SyncPalette()) drawEverything = true;
        PaletteDirty = false;
    }
    uint32_t rows = drawEverything ? AllRows : DirtyRows;
    // Each run of changed rows in one write.
    for (int row = 0; row < ScreenRows;) {
        if ((rows & (1u << row)) == 0) {
            ++row;
            continue;
        }
        int last = row;
        while (last + 1 < ScreenRows && (rows & (1u << (last + 1))) != 0) ++last;
        DrawRows(row, last);
        row = last + 1;
    }
    DirtyRows = 0;
    drawEverything = false;
    int column = CursorColumn() - 1, row = CursorRow() - 1;
    if (column != shownColumn || row != shownRow) {
        SetConsoleCursorPosition(ConsoleOut, COORD{static_cast<SHORT>(column), static_cast<SHORT>(row)});
        shownColumn = column;
        shownRow = row;
    }
}
