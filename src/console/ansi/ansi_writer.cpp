// The link's screen writer. It compares what the terminal should show with
// what it shows and sends, row by row, the cheapest bytes it can find:
// for each changed cell a move (absolute, relative, a carriage return, a
// backspace, or the unchanged cells in between written again), the shortest
// SGR that gives the cell's colours, and the byte; for a row whose rest is
// blank in one colour, EL where that is shorter.
//
// Wrapping: after a write to column 80 the cursor is taken as unknown, so
// the next move is an absolute one. A terminal that wraps at once and one
// that holds the cursor at the margin then agree, since CUP, EL and ED end
// a held wrap on both. Column 80 of row 25 is never written (that scrolls
// the screen on a terminal that wraps at once); it is erased with EL in its
// background colour instead, which shows a blank cell exactly where video
// memory has one.
//
// Colours: bold is the bright foreground; turning bold off needs SGR 0,
// which also gives light grey on black. The blink bit is not shown, as on
// the terminal console.
#include "console/ansi/ansi_writer.h"

#include "console/vga_palette.h"

namespace {

constexpr int LastColumn = ScreenColumns;
constexpr int LastRow = ScreenRows;

using Screen = Cell[ScreenRows][ScreenColumns];

bool IsBlank(uint8_t character) { return character == ' ' || character == 0 || character == 0xFF; }

int Background(uint8_t attr) { return (attr >> 4) & 7; }

// A shown cell whose content is not known (after a scroll, say) holds NUL,
// which the writer never sends.
bool Matches(const Cell& shown, const Cell& target) { return shown.Char != 0 && AnsiSameLook(shown, target); }

void AppendNumber(std::string& out, int n) {
    char digits[12];
    int length = 0;
    do {
        digits[length++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (length > 0) out += digits[--length];
}

// "ESC [ n X", the count left out when it is 1.
void AppendRelative(std::string& out, int n, char final) {
    out += "\033[";
    if (n != 1) AppendNumber(out, n);
    out += final;
}

void AppendCup(std::string& out, int column, int row) {
    out += "\033[";
    if (row != 1 || column != 1) AppendNumber(out, row);
    if (column != 1) {
        out += ';';
        AppendNumber(out, column);
    }
    out += 'H';
}

// SGR parameters that take a known rendition `from` to `to`, without a
// reset; empty when no reset-free way exists (bold must go off).
bool AppendSgrKeeping(std::string& params, uint8_t from, uint8_t to) {
    if ((from & 8) && !(to & 8)) return false;
    auto add = [&params](int value) {
        if (!params.empty()) params += ';';
        AppendNumber(params, value);
    };
    if ((to & 8) && !(from & 8)) add(1);
    if ((from & 7) != (to & 7)) add(30 + AnsiColour(to & 7));
    if (Background(from) != Background(to)) add(40 + AnsiColour(Background(to)));
    return true;
}

void AppendSgrReset(std::string& params, uint8_t to) {
    params += '0';
    if (to & 8) params += ";1";
    if ((to & 7) != 7) {
        params += ';';
        AppendNumber(params, 30 + AnsiColour(to & 7));
    }
    if (Background(to) != 0) {
        params += ';';
        AppendNumber(params, 40 + AnsiColour(Background(to)));
    }
}

void AppendSgr(AnsiTerminalState& s, uint8_t to, std::string& out) {
    to &= 0x7F;
    if (s.AttrKnown && s.Attr == to) return;
    std::string keeping, reset;
    bool canKeep = s.AttrKnown && AppendSgrKeeping(keeping, s.Attr, to);
    AppendSgrReset(reset, to);
    out += "\033[";
    out += canKeep && keeping.size() <= reset.size() ? keeping : reset;
    out += 'm';
    s.Attr = to;
    s.AttrKnown = true;
}

// The rendition to write a blank on background `bg` with: the current one
// if its background is right, else the current one with that background.
uint8_t BlankRendition(const AnsiTerminalState& s, int bg) {
    uint8_t base = s.AttrKnown ? s.Attr : 0x07;
    return static_cast<uint8_t>((base & 0x0F) | (bg << 4));
}

// The rendition to write the cell at (column, row) with. A blank that needs
// a new background anyway takes the colours of the glyph that follows it on
// the row, if that one is on the same background, so that the glyph needs
// no SGR of its own.
uint8_t RenditionFor(const AnsiTerminalState& s, const Screen& target, int column, int row) {
    const Cell& want = target[row - 1][column - 1];
    if (!IsBlank(want.Char)) return want.Attr;
    int bg = Background(want.Attr);
    if (s.AttrKnown && Background(s.Attr) == bg) return s.Attr;
    for (int c = column + 1; c <= LastColumn; ++c) {
        const Cell& next = target[row - 1][c - 1];
        if (Background(next.Attr) != bg) break;
        if (!IsBlank(next.Char)) return next.Attr;
    }
    return BlankRendition(s, bg);
}

// Whether the cells from..to-1 of `row` can be written again as they are,
// in the current rendition, to move the cursor: each must already look
// right and look the same in that rendition, and none be a glyph below 32
// (which not every terminal steps over).
bool CanRewrite(const AnsiTerminalState& s, const Screen& target, int row, int from, int to) {
    if (!s.AttrKnown) return false;
    for (int column = from; column < to; ++column) {
        const Cell& shown = s.Cells[row - 1][column - 1];
        if (!Matches(shown, target[row - 1][column - 1]) || shown.Char < 0x20) return false;
        Cell again{shown.Char, s.Attr};
        if (!AnsiSameLook(again, shown)) return false;
    }
    return true;
}

// The bytes that move the cursor from its known column on `row` to `column`.
std::string HorizontalMove(const AnsiTerminalState& s, const Screen& target, int row, int from, int to) {
    std::string best;
    if (to == from) return best;
    if (to > from) {
        AppendRelative(best, to - from, 'C');
        if (to - from < static_cast<int>(best.size()) && CanRewrite(s, target, row, from, to)) {
            best.clear();
            for (int column = from; column < to; ++column) best += static_cast<char>(s.Cells[row - 1][column - 1].Char);
        }
        return best;
    }
    AppendRelative(best, from - to, 'D');
    if (from - to < static_cast<int>(best.size())) best.assign(static_cast<size_t>(from - to), '\b');
    std::string viaReturn = "\r";  // appended, not joined: GCC 12's bug 105329 at -O3
    viaReturn += HorizontalMove(s, target, row, 1, to);
    if (viaReturn.size() < best.size()) best = viaReturn;
    return best;
}

// Moves the cursor to (column, row) by the shortest way.
void MoveTo(AnsiTerminalState& s, const Screen& target, int column, int row, std::string& out) {
    if (s.CursorKnown && s.CursorColumn == column && s.CursorRow == row) return;
    std::string best;
    AppendCup(best, column, row);
    if (s.CursorKnown) {
        std::string relative;
        if (s.CursorRow != row) AppendRelative(relative, row > s.CursorRow ? row - s.CursorRow : s.CursorRow - row,
                                              row > s.CursorRow ? 'B' : 'A');
        relative += HorizontalMove(s, target, row, s.CursorColumn, column);
        if (relative.size() < best.size()) best = relative;
    }
    out += best;
    s.CursorColumn = column;
    s.CursorRow = row;
    s.CursorKnown = true;
}

void WriteCell(AnsiTerminalState& s, const Screen& target, int column, int row, std::string& out) {
    const Cell& want = target[row - 1][column - 1];
    MoveTo(s, target, column, row, out);
    AppendSgr(s, RenditionFor(s, target, column, row), out);
    out += static_cast<char>(want.Char);
    s.Cells[row - 1][column - 1] = Cell{want.Char, s.Attr};
    if (column < LastColumn && want.Char >= 0x20) {
        s.CursorColumn = column + 1;
    } else {
        // Wrapped, or held at the margin; or a glyph below 32, which a
        // terminal that takes it as a control may not step over.
        s.CursorKnown = false;
    }
}

// EL from `column`: the rest of the row blank on the background of the
// target's last cell.
void EraseTail(AnsiTerminalState& s, const Screen& target, int column, int row, std::string& out) {
    MoveTo(s, target, column, row, out);
    AppendSgr(s, BlankRendition(s, Background(target[row - 1][LastColumn - 1].Attr)), out);
    out += "\033[K";
    for (int c = column; c <= LastColumn; ++c) s.Cells[row - 1][c - 1] = Cell{' ', s.Attr};
}

// The first column from which the row's target is blank on one background.
int BlankTailStart(const Screen& target, int row) {
    const Cell* cells = target[row - 1];
    int bg = Background(cells[LastColumn - 1].Attr);
    int column = LastColumn;
    while (column > 1 && IsBlank(cells[column - 2].Char) && Background(cells[column - 2].Attr) == bg) --column;
    return IsBlank(cells[LastColumn - 1].Char) ? column : LastColumn + 1;
}

// Writes the changed cells of `row` from `column` on, one by one (the last
// cell of the screen by EL).
void WriteCellsFrom(AnsiTerminalState& s, const Screen& target, int row, int column, std::string& out) {
    for (int c = column; c <= LastColumn; ++c) {
        if (Matches(s.Cells[row - 1][c - 1], target[row - 1][c - 1])) continue;
        if (row == LastRow && c == LastColumn)
            EraseTail(s, target, c, row, out);
        else
            WriteCell(s, target, c, row, out);
    }
}

void UpdateRow(AnsiTerminalState& s, const Screen& target, int row, std::string& out) {
    int tail = BlankTailStart(target, row);
    for (int column = 1; column <= LastColumn; ++column) {
        if (Matches(s.Cells[row - 1][column - 1], target[row - 1][column - 1])) continue;
        if (column >= tail) {
            // Erase the rest, or write what differs in it: whichever is shorter.
            AnsiTerminalState erased = s, written = s;
            std::string byErase, byWrite;
            EraseTail(erased, target, column, row, byErase);
            WriteCellsFrom(written, target, row, column, byWrite);
            if (byErase.size() < byWrite.size()) {
                s = erased;
                out += byErase;
            } else {
                s = written;
                out += byWrite;
            }
            return;
        }
        if (row == LastRow && column == LastColumn)
            EraseTail(s, target, column, row, out);
        else
            WriteCell(s, target, column, row, out);
    }
}

// The most common background among the target's blank cells.
int CommonBlankBackground(const Screen& target) {
    int counts[8] = {};
    for (const auto& row : target)
        for (const Cell& cell : row)
            if (IsBlank(cell.Char)) ++counts[Background(cell.Attr)];
    int best = 0;
    for (int bg = 1; bg < 8; ++bg)
        if (counts[bg] > counts[best]) best = bg;
    return best;
}

void ClearScreen(AnsiTerminalState& s, const Screen& target, std::string& out) {
    AppendSgr(s, BlankRendition(s, CommonBlankBackground(target)), out);
    out += "\033[2J";
    for (auto& row : s.Cells)
        for (Cell& cell : row) cell = Cell{' ', s.Attr};
    s.CursorKnown = false;  // CTerm homes the cursor here; not every terminal does
    s.Known = true;
}

// Below this many changed cells a clear can never pay for itself.
constexpr int ClearWorthTrying = 160;
// A scroll is tried for a screen moved up by at most this many lines that
// has at least this many rows in common with the terminal's.
constexpr int MostScrollLines = 3;
constexpr int ScrollWorthRows = 8;

// How many lines up the terminal's screen would have to move to match the
// most of the target's rows (0: moving does not help).
int ScrollLines(const AnsiTerminalState& s, const Screen& target) {
    int best = 0, bestRows = 0;
    for (int lines = 1; lines <= MostScrollLines; ++lines) {
        int rows = 0;
        for (int row = 0; row + lines < ScreenRows; ++row) {
            bool same = true;
            for (int column = 0; column < ScreenColumns && same; ++column)
                same = Matches(s.Cells[row + lines][column], target[row][column]);
            if (same) ++rows;
        }
        if (rows > bestRows) {
            best = lines;
            bestRows = rows;
        }
    }
    return bestRows >= ScrollWorthRows ? best : 0;
}

// CSI n S: the screen moves up, the new lines blank in the current
// background (SGR 0 first where the rendition is not known).
void ScrollUp(AnsiTerminalState& s, const Screen& target, int lines, std::string& out) {
    AppendSgr(s, BlankRendition(s, CommonBlankBackground(target)), out);
    out += "\033[";
    if (lines > 1) AppendNumber(out, lines);
    out += 'S';
    for (int row = 0; row < ScreenRows; ++row)
        for (int column = 0; column < ScreenColumns; ++column)
            s.Cells[row][column] = row + lines < ScreenRows ? s.Cells[row + lines][column] : Cell{' ', s.Attr};
}

void UpdateAll(AnsiTerminalState& s, const Screen& target, int cursorColumn, int cursorRow, std::string& out) {
    for (int row = 1; row <= LastRow; ++row) UpdateRow(s, target, row, out);
    MoveTo(s, target, cursorColumn, cursorRow, out);
}

int CountDifferences(const AnsiTerminalState& s, const Screen& target) {
    int count = 0;
    for (int row = 0; row < ScreenRows; ++row)
        for (int column = 0; column < ScreenColumns; ++column)
            if (!Matches(s.Cells[row][column], target[row][column])) ++count;
    return count;
}


}  // namespace

namespace {

void ShownScreen(const Cell (&video)[ScreenRows][ScreenColumns], const TextColourMap& look, Screen& target) {
    for (int row = 1; row <= LastRow; ++row)
        for (int column = 1; column <= LastColumn; ++column)
            target[row - 1][column - 1] = AnsiShownCell(video[row - 1][column - 1], column, row, look);
}

}  // namespace

void AnsiClear(AnsiTerminalState& shown, const Cell (&video)[ScreenRows][ScreenColumns], const TextColourMap& look,
               std::string& out) {
    Screen target;
    ShownScreen(video, look, target);
    ClearScreen(shown, target, out);
}

void AnsiUpdate(AnsiTerminalState& shown, const Cell (&video)[ScreenRows][ScreenColumns], int cursorColumn,
                int cursorRow, const TextColourMap& look, std::string& out) {
    Screen target;
    ShownScreen(video, look, target);
    if (cursorColumn < 1) cursorColumn = 1;
    if (cursorColumn > LastColumn) cursorColumn = LastColumn;
    if (cursorRow < 1) cursorRow = 1;
    if (cursorRow > LastRow) cursorRow = LastRow;

    if (!shown.Known) {
        ClearScreen(shown, target, out);
        UpdateAll(shown, target, cursorColumn, cursorRow, out);
        return;
    }
    if (CountDifferences(shown, target) < ClearWorthTrying) {
        UpdateAll(shown, target, cursorColumn, cursorRow, out);
        return;
    }
    // Many cells change: clearing first, or scrolling first where the
    // terminal can, may be shorter.
    AnsiTerminalState cleared = shown, scrolled = shown;
    std::string byClear, byDiff, byScroll;
    ClearScreen(cleared, target, byClear);
    UpdateAll(cleared, target, cursorColumn, cursorRow, byClear);
    UpdateAll(shown, target, cursorColumn, cursorRow, byDiff);
    int lines = shown.CanScrollUp ? ScrollLines(scrolled, target) : 0;
    if (lines > 0) {
        ScrollUp(scrolled, target, lines, byScroll);
        UpdateAll(scrolled, target, cursorColumn, cursorRow, byScroll);
    }
    if (lines > 0 && byScroll.size() < byDiff.size() && byScroll.size() < byClear.size()) {
        shown = scrolled;
        out += byScroll;
    } else if (byClear.size() < byDiff.size()) {
        shown = cleared;
        out += byClear;
    } else {
        out += byDiff;
    }
}

