// Showing video memory: only the rows that changed (the library sends only
// the cells that differ), everything after a resize, and a notice while the
// window is smaller than the screen.
#include <sys/ioctl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/backend.h"
#include "console/console.h"
#include "console/terminal/terminal.h"

namespace {

constexpr uint32_t AllRows = (1u << ScreenRows) - 1;

bool drawEverything = true;
bool noticeOnScreen = false;

void DrawRow(int row) {
    cchar_t cells[ScreenColumns];
    for (int column = 0; column < ScreenColumns; ++column) {
        const Cell& cell = VideoMemory[row][column];
        attr_t attrs = A_NORMAL;
        short pair = 0;
        CellLook(cell.Attr, attrs, pair);
        MakeCell(cells[column], cell.Char, attrs, pair);
    }
    mvwadd_wchnstr(stdscr, row, 0, cells, ScreenColumns);
}

void ShowNotice() {
    wattrset(stdscr, A_NORMAL);
    werase(stdscr);
    char size[64];
    std::snprintf(size, sizeof size, "This one has %d columns and %d rows.", COLS, LINES);
    const char* lines[] = {"vornapp needs a window of at least", "80 columns and 25 rows.", size,
                           "Please make it larger."};
    int top = LINES / 2 - 2;
    for (int i = 0; i < 4; ++i) {
        int length = static_cast<int>(std::strlen(lines[i]));
        int left = COLS > length ? (COLS - length) / 2 : 0;
        if (top + i >= 0 && top + i < LINES) mvwaddnstr(stdscr, top + i, left, lines[i], COLS);
    }
    wmove(stdscr, 0, 0);
    wrefresh(stdscr);
    noticeOnScreen = true;
}

}  // namespace

bool DrawEvenIfSmall = false;

bool WindowTooSmall() { return LINES < ScreenRows || COLS < ScreenColumns; }

void RedrawEverything() {
    drawEverything = true;
    noticeOnScreen = false;
    clearok(curscr, TRUE);
}

void ApplyTerminalSize() {
    winsize size{};
    if (ioctl(TerminalFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resizeterm(size.ws_row, size.ws_col);
    else if (std::getenv("LINES") == nullptr && std::getenv("COLUMNS") == nullptr)
        // A terminal that cannot tell its size (a serial line, a pipe through
        // script) is taken to be the screen's size rather than held for ever.
        resizeterm(ScreenRows, ScreenColumns);
    werase(stdscr);
    RedrawEverything();
}

void TerminalPresent() {
    if (!TerminalUp) return;
    if (WindowTooSmall() && !DrawEvenIfSmall) {
        if (!noticeOnScreen) ShowNotice();
        return;
    }
    if (noticeOnScreen) {
        werase(stdscr);
        noticeOnScreen = false;
        drawEverything = true;
    }
    if (PaletteDirty) {
        if (SyncPalette()) drawEverything = true;
        PaletteDirty = false;
    }
    uint32_t rows = drawEverything ? AllRows : DirtyRows;
    int visibleRows = LINES < ScreenRows ? LINES : ScreenRows;
    for (int row = 0; row < visibleRows; ++row)
        if (rows & (1u << row)) DrawRow(row);
    DirtyRows = 0;
    drawEverything = false;
    int row = CursorRow() - 1, column = CursorColumn() - 1;
    if (row < LINES && column < COLS) wmove(stdscr, row, column);
    wrefresh(stdscr);
}
