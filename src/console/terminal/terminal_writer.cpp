// The terminal console's screen writer (see terminal_writer.h).
//
// Wrapping: after a write to the window's last column the cursor is taken
// as unknown, so the next move is an absolute one; a terminal that wraps at
// once and one that holds the cursor at the margin then agree. The window's
// last cell is written with the margin switched off where the terminal
// would scroll on it.
//
// Erasing: EL (and the clear) fill with the current background only where
// the terminal says so (bce), and with a colour only where the window is no
// wider than the screen, so that the cells beside the screen keep the
// terminal's own colours.
#include "console/terminal/terminal_writer.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "console/terminal/terminal_pen.h"

namespace {

constexpr uint32_t AllRows = (1u << ScreenRows) - 1;

// ---------------------------------------------------------------------------
// Cells and rows.

struct Region {
    int Columns, Rows;  // of the screen, inside the window
};

Region Visible(const TermWindow& window) {
    return {window.Columns < ScreenColumns ? window.Columns : ScreenColumns,
            window.Rows < ScreenRows ? window.Rows : ScreenRows};
}

// Whether EL can give a blank cell of this rendition, and the cells it
// also erases beside the screen their own.
bool Erasable(const TermCaps& caps, const TermWindow& window, const TermLook& look) {
    if (caps.EraseToEnd.empty() || (look.Flags & LookReverse)) return false;
    if (look.Bg < 0) return caps.WindowLook.Bg < 0 || window.Columns <= ScreenColumns;
    return caps.EraseInColour && (window.Columns <= ScreenColumns || look == caps.WindowLook);
}

struct Writer {
    const TermCaps& Caps;
    const TermWindow& Window;
    const TermScreen& Target;
    Region Seen;
    const TermSpan* Spans;  // per row, the columns that may differ; null: all
};

// The columns of `row` that may differ from what the terminal shows.
TermSpan SpanOf(const Writer& w, int row) {
    TermSpan span{1, static_cast<int16_t>(w.Seen.Columns)};
    if (w.Spans != nullptr) {
        const TermSpan& given = w.Spans[row - 1];
        if (given.First > span.First) span.First = given.First;
        if (given.Last < span.Last) span.Last = given.Last;
    }
    return span;
}

void WriteCell(const Writer& w, TermShown& s, int column, int row, std::string& out) {
    const TermCell& want = w.Target[row - 1][column - 1];
    const TermLook& look = want.Look;
    bool lastCell = column == w.Window.Columns && row == w.Window.Rows;
    bool scrolls = lastCell && w.Caps.AutoMargin && !w.Caps.WrapHeld;
    if (scrolls && (w.Caps.MarginOff.empty() || w.Caps.MarginOn.empty())) {
        // Nothing writes this cell without scrolling: it is left as it is.
        s.Cells[row - 1][column - 1] = want;
        return;
    }
    TermMoveTo(w.Caps, s.Pen, s, w.Target, column, row, out);
    TermSetLook(w.Caps, s.Pen, look, out);
    if (scrolls) out += w.Caps.MarginOff;
    TermAppendGlyph(w.Caps, want.Glyph, out);
    if (scrolls) out += w.Caps.MarginOn;
    s.Cells[row - 1][column - 1] = TermCell{want.Glyph, look};
    if (column < w.Window.Columns && want.Glyph >= 0x20 && want.Glyph != 0x7F)
        s.Pen.CursorColumn = column + 1;
    else
        s.Pen.CursorKnown = false;  // at the margin, wrapped or waiting there
}

// EL from `column`: the rest of the row blank in `look`.
void EraseTail(const Writer& w, TermShown& s, int column, int row, const TermLook& look, std::string& out) {
    TermMoveTo(w.Caps, s.Pen, s, w.Target, column, row, out);
    TermSetLook(w.Caps, s.Pen, look, out);
    out += w.Caps.EraseToEnd;
    for (int c = column; c <= w.Seen.Columns; ++c) s.Cells[row - 1][c - 1] = TermCell{U' ', s.Pen.Look};
}

// The first column from which the row's target is blank on one background
// that EL can give, up to the window's edge (past the row when there is
// none), and the rendition most of those blanks have, to erase in: the
// others (another foreground, bold) are written after the erase.
int BlankTailStart(const Writer& w, int row, TermLook& look) {
    const TermCell* cells = w.Target[row - 1];
    int last = w.Seen.Columns;
    const TermCell& end = cells[last - 1];
    if (!TermIsBlank(end) || !Erasable(w.Caps, w.Window, end.Look)) return last + 1;
    auto sameBlank = [&](const TermCell& cell) {
        return TermIsBlank(cell) && cell.Look.Bg == end.Look.Bg && !(cell.Look.Flags & LookReverse);
    };
    int column = last;
    while (column > 1 && sameBlank(cells[column - 2])) --column;
    constexpr int Kinds = 4;
    TermLook seen[Kinds];
    int counts[Kinds] = {};
    int kinds = 0, best = 0;
    for (int c = column; c <= last; ++c) {
        int k = 0;
        while (k < kinds && seen[k] != cells[c - 1].Look) ++k;
        if (k == kinds) {
            if (kinds == Kinds) continue;
            seen[kinds++] = cells[c - 1].Look;
        }
        if (++counts[k] > counts[best]) best = k;
    }
    look = Erasable(w.Caps, w.Window, seen[best]) ? seen[best] : end.Look;
    return column;
}

void WriteCellsFrom(const Writer& w, TermShown& s, int row, int column, std::string& out) {
    for (int c = column; c <= w.Seen.Columns; ++c)
        if (!TermMatches(s.Cells[row - 1][c - 1], w.Target[row - 1][c - 1])) WriteCell(w, s, c, row, out);
}

// The part of the shown state one row's update touches.
struct RowState {
    TermPen Pen;
    TermCell Cells[ScreenColumns];
};

RowState SaveRow(const TermShown& s, int row) {
    RowState saved;
    saved.Pen = s.Pen;
    std::memcpy(saved.Cells, s.Cells[row - 1], sizeof saved.Cells);
    return saved;
}

void LoadRow(TermShown& s, int row, const RowState& state) {
    s.Pen = state.Pen;
    std::memcpy(s.Cells[row - 1], state.Cells, sizeof state.Cells);
}

void UpdateRow(const Writer& w, TermShown& s, int row, std::string& out) {
    TermSpan span = SpanOf(w, row);
    int tail = 0;  // found at the first difference
    TermLook tailLook;
    for (int column = span.First; column <= span.Last; ++column) {
        if (TermMatches(s.Cells[row - 1][column - 1], w.Target[row - 1][column - 1])) continue;
        if (tail == 0) tail = BlankTailStart(w, row, tailLook);
        if (column >= tail) {
            // Erase the rest, or write what differs in it: whichever is shorter.
            RowState before = SaveRow(s, row);
            std::string byWrite;
            WriteCellsFrom(w, s, row, column, byWrite);
            RowState written = SaveRow(s, row);
            LoadRow(s, row, before);
            std::string byErase;
            EraseTail(w, s, column, row, tailLook, byErase);
            WriteCellsFrom(w, s, row, column, byErase);
            if (byWrite.size() <= byErase.size()) {
                LoadRow(s, row, written);
                out += byWrite;
            } else {
                out += byErase;
            }
            return;
        }
        WriteCell(w, s, column, row, out);
    }
}

// The rendition to clear in: the most common blank one where the clear can
// give it, else the terminal's own.
TermLook ClearLook(const Writer& w) {
    TermLook none;
    if (w.Window.Columns != ScreenColumns || w.Window.Rows != ScreenRows)
        return w.Caps.WindowLook.Bg < 0 || w.Caps.EraseInColour ? w.Caps.WindowLook : none;
    if (!w.Caps.EraseInColour) return none;
    TermLook best = none;
    int bestCount = 0;
    constexpr int Kinds = 16;
    TermLook seen[Kinds];
    int counts[Kinds] = {};
    int kinds = 0;
    for (const auto& row : w.Target)
        for (const TermCell& cell : row) {
            if (!TermIsBlank(cell) || !Erasable(w.Caps, w.Window, cell.Look)) continue;
            int k = 0;
            while (k < kinds && seen[k] != cell.Look) ++k;
            if (k == kinds) {
                if (kinds == Kinds) continue;
                seen[kinds++] = cell.Look;
            }
            if (++counts[k] > bestCount) {
                bestCount = counts[k];
                best = seen[k];
            }
        }
    return best;
}

// The window's cells beside and below the screen blank in the window's own
// rendition, where the clear could not give it.
void FillBeside(const Writer& w, TermShown& s, std::string& out) {
    for (int row = 1; row <= w.Window.Rows; ++row) {
        int from = row <= ScreenRows ? ScreenColumns + 1 : 1;
        int to = w.Window.Columns;
        if (row == w.Window.Rows && w.Caps.AutoMargin && !w.Caps.WrapHeld) --to;  // it would scroll
        if (from > to) continue;
        out += TermExpand(w.Caps, w.Caps.Move, row - 1, from - 1);
        TermSetLook(w.Caps, s.Pen, w.Caps.WindowLook, out);
        out.append(static_cast<size_t>(to - from + 1), ' ');
    }
    s.Pen.CursorKnown = false;
}

void ClearAll(const Writer& w, TermShown& s, std::string& out) {
    for (auto& row : s.Cells)
        for (TermCell& cell : row) cell = TermCell{};
    if (w.Caps.Clear.empty()) {
        s.Pen.CursorKnown = false;
        s.Known = true;
        return;
    }
    TermLook look = ClearLook(w);
    TermSetLook(w.Caps, s.Pen, look, out);
    out += w.Caps.Clear;
    for (auto& row : s.Cells)
        for (TermCell& cell : row) cell = TermCell{U' ', look};
    // The clear homes the cursor.
    s.Pen.CursorColumn = 1;
    s.Pen.CursorRow = 1;
    s.Pen.CursorKnown = true;
    s.Known = true;
    if (look != w.Caps.WindowLook) FillBeside(w, s, out);
}

// The rows top to bottom, or bottom to top: which is shorter depends on
// where the cursor stands and the rendition it writes in (a bar that moves
// down is cheaper drawn from its new row, in the rendition left by the old).
void UpdateRows(const Writer& w, TermShown& s, uint32_t rows, int cursorColumn, int cursorRow, std::string& out,
                bool bottomUp = false) {
    for (int i = 1; i <= w.Seen.Rows; ++i) {
        int row = bottomUp ? w.Seen.Rows + 1 - i : i;
        if (rows & (1u << (row - 1))) UpdateRow(w, s, row, out);
    }
    TermMoveTo(w.Caps, s.Pen, s, w.Target, cursorColumn, cursorRow, out);
}

// The cells that differ, and the rows that hold them (bit 0 = row 1).
int CountDifferences(const Writer& w, const TermShown& s, uint32_t rows, uint32_t& differing) {
    int count = 0;
    differing = 0;
    for (int row = 1; row <= w.Seen.Rows; ++row) {
        if (!(rows & (1u << (row - 1)))) continue;
        TermSpan span = SpanOf(w, row);
        int before = count;
        for (int column = span.First; column <= span.Last; ++column)
            if (!TermMatches(s.Cells[row - 1][column - 1], w.Target[row - 1][column - 1])) ++count;
        if (count > before) differing |= 1u << (row - 1);
    }
    return count;
}

// Updates the rows by the shorter of the two orders; with one row to
// update there is no choice to make.
void UpdateRowsShorter(const Writer& w, TermShown& s, uint32_t rows, int cursorColumn, int cursorRow,
                       std::string& out) {
    if ((rows & (rows - 1)) == 0) {
        UpdateRows(w, s, rows, cursorColumn, cursorRow, out);
        return;
    }
    static TermShown otherShown;
    otherShown = s;
    std::string topDown, bottomUp;
    UpdateRows(w, s, rows, cursorColumn, cursorRow, topDown);
    UpdateRows(w, otherShown, rows, cursorColumn, cursorRow, bottomUp, true);
    if (bottomUp.size() < topDown.size()) {
        s = otherShown;
        out += bottomUp;
    } else {
        out += topDown;
    }
}

// Below this many changed cells a clear can never pay for itself.
constexpr int ClearWorthTrying = 160;

// ---------------------------------------------------------------------------
// Scrolling: rows of the target that the terminal shows already, a few rows
// higher or lower (the intro's logo sliding down), are moved there by a
// scroll of just those rows (a scrolling region); the rows it uncovers are
// then drawn like any other.

// A row's cells as one number; 0 for a row with a cell not known.
uint64_t RowHash(const TermCell* cells, int width) {
    uint64_t hash = 1469598103934665603ull;
    for (int column = 0; column < width; ++column) {
        const TermCell& cell = cells[column];
        if (cell.Glyph == 0) return 0;
        uint64_t value = (uint64_t{cell.Glyph} << 24) ^ (uint64_t{static_cast<uint16_t>(cell.Look.Fg)} << 8) ^
                         (uint64_t{static_cast<uint16_t>(cell.Look.Bg)} << 40) ^ cell.Look.Flags;
        hash = (hash ^ value) * 1099511628211ull;
    }
    return hash == 0 ? 1 : hash;
}

bool RowsEqual(const TermCell* a, const TermCell* b, int width) {
    for (int column = 0; column < width; ++column)
        if (!TermMatches(a[column], b[column])) return false;
    return true;
}

// Whether every cell of the row is the same: such a row is cheap to draw
// and matches too easily to say that anything moved.
bool Uniform(const TermCell* cells, int width) {
    for (int column = 1; column < width; ++column)
        if (!(cells[column] == cells[0])) return false;
    return true;
}

// The rows Top..Bottom (1-based) move By rows: down when By > 0.
struct Scroll {
    int Top = 0, Bottom = 0, By = 0;
};

bool CanScroll(const TermCaps& caps, int by) {
    if (by > 0) return !caps.ScrollDown1.empty() || (by > 1 && caps.ScrollDown != nullptr);
    return !caps.ScrollUp1.empty() || (by < -1 && caps.ScrollUp != nullptr);
}

// The scroll that puts the most rows that differ in place; false when none
// puts at least two (rows of a single cell repeated not counted).
bool FindScroll(const Writer& w, const TermShown& s, uint32_t differing, Scroll& found) {
    if (w.Caps.ScrollRegion == nullptr || w.Window.Columns != ScreenColumns) return false;
    const int rows = w.Seen.Rows, width = w.Seen.Columns;
    uint64_t wanted[ScreenRows], shownHash[ScreenRows];
    bool counts[ScreenRows];
    int candidates = 0;
    for (int row = 0; row < rows; ++row) {
        shownHash[row] = RowHash(s.Cells[row], width);
        counts[row] = (differing & (1u << row)) && !Uniform(w.Target[row], width);
        wanted[row] = counts[row] ? RowHash(w.Target[row], width) : 0;
        if (counts[row]) ++candidates;
    }
    if (candidates < 2) return false;
    int bestCount = 1;
    for (int by = -(rows - 1); by <= rows - 1; ++by) {
        if (by == 0 || !CanScroll(w.Caps, by)) continue;
        int count = 0, first = 0, last = 0;
        for (int row = 0; row < rows; ++row) {
            int from = row - by;
            if (!counts[row] || from < 0 || from >= rows || wanted[row] != shownHash[from]) continue;
            if (!RowsEqual(s.Cells[from], w.Target[row], width)) continue;
            if (count++ == 0) first = row;
            last = row;
        }
        if (count > bestCount) {
            bestCount = count;
            found.By = by;
            found.Top = (by > 0 ? first - by : first) + 1;
            found.Bottom = (by > 0 ? last : last - by) + 1;
        }
    }
    return bestCount >= 2;
}

void ApplyScroll(const Writer& w, TermShown& s, const Scroll& scroll, std::string& out) {
    const TermCaps& caps = w.Caps;
    int n = scroll.By > 0 ? scroll.By : -scroll.By;
    out += TermExpand(caps, caps.ScrollRegion, scroll.Top - 1, scroll.Bottom - 1);
    // Where the cursor is after a change of region depends on the terminal.
    s.Pen.CursorKnown = false;
    TermMoveTo(caps, s.Pen, s, w.Target, 1, scroll.By > 0 ? scroll.Top : scroll.Bottom, out);
    const std::string& one = scroll.By > 0 ? caps.ScrollDown1 : caps.ScrollUp1;
    const char* many = scroll.By > 0 ? caps.ScrollDown : caps.ScrollUp;
    std::string byOne = one.empty() ? std::string() : TermRepeated(one, n);
    std::string byMany = many != nullptr ? TermExpand(caps, many, n) : std::string();
    out += byOne.empty() || (!byMany.empty() && byMany.size() < byOne.size()) ? byMany : byOne;
    out += TermExpand(caps, caps.ScrollRegion, 0, w.Window.Rows - 1);
    s.Pen.CursorKnown = false;
    // The rows moved, and those uncovered hold what the terminal put there.
    TermCell (&cells)[ScreenRows][ScreenColumns] = s.Cells;
    int top = scroll.Top - 1, bottom = scroll.Bottom - 1;
    if (scroll.By > 0) {
        for (int row = bottom; row >= top + n; --row) std::memcpy(cells[row], cells[row - n], sizeof cells[row]);
        for (int row = top; row < top + n; ++row)
            for (TermCell& cell : cells[row]) cell = TermCell{};
    } else {
        for (int row = top; row <= bottom - n; ++row) std::memcpy(cells[row], cells[row + n], sizeof cells[row]);
        for (int row = bottom - n + 1; row <= bottom; ++row)
            for (TermCell& cell : cells[row]) cell = TermCell{};
    }
}

}  // namespace

void TermUpdate(TermShown& shown, const TermCaps& caps, const TermWindow& window, const TermScreen& target,
                uint32_t rows, int cursorColumn, int cursorRow, std::string& out, const TermSpan* spans) {
    Writer whole{caps, window, target, Visible(window), nullptr};
    Writer w{caps, window, target, whole.Seen, shown.Known ? spans : nullptr};
    if (w.Seen.Columns < 1 || w.Seen.Rows < 1) return;
    if (cursorColumn < 1) cursorColumn = 1;
    if (cursorColumn > w.Seen.Columns) cursorColumn = w.Seen.Columns;
    if (cursorRow < 1) cursorRow = 1;
    if (cursorRow > w.Seen.Rows) cursorRow = w.Seen.Rows;
    if (!shown.Known) {
        ClearAll(whole, shown, out);
        UpdateRows(whole, shown, AllRows, cursorColumn, cursorRow, out);
        return;
    }
    uint32_t differing = 0;
    int differences = CountDifferences(w, shown, rows, differing);
    Scroll scroll;
    bool scrolls = std::popcount(differing) >= 3 && FindScroll(whole, shown, differing, scroll);
    if (!scrolls && differences < ClearWorthTrying) {
        UpdateRowsShorter(w, shown, differing, cursorColumn, cursorRow, out);
        return;
    }
    // Rows moved, or many cells change: a scroll first, or a clear, may be
    // shorter than the cells that differ.
    static TermShown other;
    std::string byDiff, byOther;
    other = shown;
    UpdateRowsShorter(w, shown, differing, cursorColumn, cursorRow, byDiff);
    if (scrolls) {
        ApplyScroll(whole, other, scroll, byOther);
        uint32_t after = 0;
        CountDifferences(whole, other, AllRows, after);
        UpdateRowsShorter(whole, other, after, cursorColumn, cursorRow, byOther);
    } else {
        ClearAll(whole, other, byOther);
        UpdateRows(whole, other, AllRows, cursorColumn, cursorRow, byOther);
    }
    if (byOther.size() < byDiff.size()) {
        shown = other;
        out += byOther;
    } else {
        out += byDiff;
    }
}

void TermClearWindow(TermShown& shown, const TermCaps& caps, const TermWindow& window, std::string& out) {
    const TermLook& look = caps.WindowLook;
    bool byClear = look.Bg < 0 || caps.EraseInColour;
    TermSetLook(caps, shown.Pen, byClear ? look : TermLook{}, out);
    out += caps.Clear;
    if (!byClear) {
        for (int row = 1; row <= window.Rows; ++row) {
            int to = window.Columns;
            if (row == window.Rows && caps.AutoMargin && !caps.WrapHeld) --to;  // it would scroll
            out += TermExpand(caps, caps.Move, row - 1, 0);
            TermSetLook(caps, shown.Pen, look, out);
            out.append(static_cast<size_t>(to), ' ');
        }
    }
    shown.Known = false;
    shown.Pen.CursorKnown = false;
}

void TermNormal(TermShown& shown, const TermCaps& caps, std::string& out) {
    if (shown.Pen.LookKnown && shown.Pen.Look == TermLook{}) return;
    std::string text = caps.Reset;
    if ((!shown.Pen.LookKnown || (shown.Pen.Look.Flags & LookLineDrawing)) &&
        caps.Reset.find(caps.LineDrawingOff) == std::string::npos)
        text += caps.LineDrawingOff;
    text += caps.DefaultColours;
    out += JoinSgr(text);
    shown.Pen.Look = TermLook{};
    shown.Pen.LookKnown = true;
}
