// Showing video memory: the rows that changed go to the screen writer,
// which sends only the cells that differ; everything after a resize or a
// return from a stop; a notice while the window is smaller than the screen.
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/backend.h"
#include "console/console.h"
#include "console/terminal/terminal.h"

namespace {

constexpr uint32_t AllRows = (1u << ScreenRows) - 1;

TermCaps caps;
TermShown shown;
TermScreen target;
TermWindow window;
// Rows of `target` to make again from video memory.
bool drawEverything = true;
bool noticeOnScreen = false;
// One frame's bytes, kept between frames so that it is not allocated anew.
std::string frame;

int EnvironmentSize(const char* name, int otherwise) {
    const char* text = std::getenv(name);
    if (text == nullptr) return otherwise;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value > 0 && value <= 10000 ? static_cast<int>(value) : otherwise;
}

// Video memory as `target` was last made from it, and per row the columns
// that changed since.
Cell madeFrom[ScreenRows][ScreenColumns];
TermSpan changed[ScreenRows];

// Makes the row's cells again where video memory changed (all of them when
// `all`); false when none did.
bool MakeRow(int row, bool all) {
    const Cell* video = VideoMemory[row];
    Cell* made = madeFrom[row];
    if (!all && std::memcmp(video, made, sizeof madeFrom[row]) == 0) return false;
    int first = ScreenColumns, last = -1;
    for (int column = 0; column < ScreenColumns; ++column) {
        const Cell& cell = video[column];
        if (!all && cell.Char == made[column].Char && cell.Attr == made[column].Attr) continue;
        target[row][column] = MakeCell(cell.Char, CellLook(cell.Attr));
        made[column] = cell;
        if (first == ScreenColumns) first = column;
        last = column;
    }
    changed[row] = TermSpan{static_cast<int16_t>(first + 1), static_cast<int16_t>(last + 1)};
    return true;
}

void ShowNotice() {
    frame.clear();
    TermClearWindow(shown, caps, window, frame);
    char size[64];
    std::snprintf(size, sizeof size, "This one has %d columns and %d rows.", window.Columns, window.Rows);
    const char* notice[] = {"vornapp needs a window of at least", "80 columns and 25 rows.", size,
                           "Please make it larger."};
    int top = window.Rows / 2 - 2;
    for (int i = 0; i < 4; ++i) {
        int length = static_cast<int>(std::strlen(notice[i]));
        int left = window.Columns > length ? (window.Columns - length) / 2 : 0;
        if (top + i < 0 || top + i >= window.Rows) continue;
        frame += CapabilityText(tiparm(cursor_address, top + i, left));
        frame.append(notice[i], static_cast<size_t>(length < window.Columns - left ? length : window.Columns - left));
    }
    frame += CapabilityText(tiparm(cursor_address, 0, 0));
    WriteToTerminal(frame);
    noticeOnScreen = true;
}

}  // namespace

bool DrawEvenIfSmall = false;

void StartDrawing() {
    termios modes{};
    bool newlineGoesHome = true;
    if (tcgetattr(TerminalFd, &modes) == 0) newlineGoesHome = (modes.c_oflag & OPOST) && (modes.c_oflag & ONLCR);
    caps = CapsFromTerminfo(newlineGoesHome);
    caps.Utf8 = UnicodeLocale();
    caps.WindowLook = WindowLook();
    shown = TermShown{};
}

bool WindowTooSmall() { return window.Rows < ScreenRows || window.Columns < ScreenColumns; }

int WindowColumns() { return window.Columns; }
int WindowRows() { return window.Rows; }

void RedrawEverything() {
    drawEverything = true;
    noticeOnScreen = false;
    shown.Known = false;
}

void ApplyTerminalSize() {
    winsize size{};
    if (ioctl(TerminalFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        window.Rows = size.ws_row;
        window.Columns = size.ws_col;
    } else {
        // A terminal that cannot tell its size (a serial line, a pipe through
        // script) is taken to be the screen's size rather than held for ever,
        // unless the environment gives one.
        window.Rows = EnvironmentSize("LINES", ScreenRows);
        window.Columns = EnvironmentSize("COLUMNS", ScreenColumns);
    }
    RedrawEverything();
}

void DrawNormal() {
    if (!TerminalUp) return;
    frame.clear();
    TermNormal(shown, caps, frame);
    WriteToTerminal(frame);
}

void TerminalPresent() {
    if (!TerminalUp) return;
    if (WindowTooSmall() && !DrawEvenIfSmall) {
        if (!noticeOnScreen) ShowNotice();
        return;
    }
    if (noticeOnScreen) {
        noticeOnScreen = false;
        drawEverything = true;
        shown.Known = false;
    }
    frame.clear();
    if (PaletteDirty) {
        if (SyncPalette(frame)) drawEverything = true;
        PaletteDirty = false;
    }
    uint32_t rows = drawEverything ? AllRows : DirtyRows;
    uint32_t changedRows = 0;
    for (int row = 0; row < ScreenRows; ++row)
        if ((rows & (1u << row)) && MakeRow(row, drawEverything)) changedRows |= 1u << row;
    DirtyRows = 0;
    // Every row when nothing is known of the terminal: the writer clears it.
    if (drawEverything) changedRows = AllRows;
    drawEverything = false;
    TermUpdate(shown, caps, window, target, changedRows, CursorColumn(), CursorRow(), frame,
               shown.Known ? changed : nullptr);
    WriteToTerminal(frame);
}
