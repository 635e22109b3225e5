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

#include <curses.h>
#include <term.h>

#include <cstring>

#include "console/cp437.h"

namespace {

constexpr uint32_t AllRows = (1u << ScreenRows) - 1;

}  // namespace

std::string CapabilityText(const char* capability) {
    std::string text;
    if (capability == nullptr || capability == reinterpret_cast<const char*>(-1)) return text;
    for (const char* p = capability; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end != nullptr) {
                p = end;
                continue;
            }
        }
        text += *p;
    }
    return text;
}

namespace {

std::string Plain(const char* capability) { return CapabilityText(capability); }

const char* Parametric(const char* capability) {
    return capability == nullptr || capability == reinterpret_cast<const char*>(-1) ? nullptr : capability;
}

std::string Expand(const char* capability, int a) { return Plain(tiparm(capability, a)); }
std::string Expand(const char* capability, int a, int b) { return Plain(tiparm(capability, a, b)); }

bool IsBlank(const TermCell& cell) { return cell.Glyph == U' '; }

// A shown cell not known (glyph 0) matches nothing. A blank counts with its
// whole rendition, the foreground too, as the library drew it: what the
// terminal holds for each cell stays as it was.
bool Matches(const TermCell& shown, const TermCell& target) { return shown.Glyph != 0 && shown == target; }

void AppendGlyph(const TermCaps& caps, char32_t glyph, std::string& out) {
    if (glyph < 0x80)
        out += static_cast<char>(glyph);
    else if (caps.Utf8)
        AppendUtf8(out, glyph);
    else
        out += '?';
}

size_t GlyphBytes(const TermCaps& caps, char32_t glyph) {
    if (glyph < 0x80 || !caps.Utf8) return 1;
    return glyph < 0x800 ? 2 : glyph < 0x10000 ? 3 : 4;
}

// ---------------------------------------------------------------------------
// Renditions.

int OldColour(int colour) {
    // setf/setb number blue 1 and red 4, as the PC does.
    if (colour >= 8) return colour;
    return (colour & 2) | ((colour & 1) << 2) | ((colour & 4) >> 2);
}

void AppendColours(const TermCaps& caps, int fg, int bg, std::string& out) {
    if (fg >= 0 && caps.Foreground != nullptr) out += Expand(caps.Foreground, caps.ForegroundIsOld ? OldColour(fg) : fg);
    if (bg >= 0 && caps.Background != nullptr) out += Expand(caps.Background, caps.ForegroundIsOld ? OldColour(bg) : bg);
}

// From the terminal's default rendition: a reset, then what `to` adds.
std::string ByReset(const TermCaps& caps, const TermPen& pen, const TermLook& to) {
    std::string text = caps.Reset;
    if (pen.LookKnown && (pen.Look.Flags & LookLineDrawing) && caps.Reset.find(caps.LineDrawingOff) == std::string::npos)
        text += caps.LineDrawingOff;
    if (to.Flags & LookBold) text += caps.Bold;
    if (to.Flags & LookReverse) text += caps.Reverse;
    if (to.Flags & LookLineDrawing) text += caps.LineDrawingOn;
    AppendColours(caps, to.Fg, to.Bg, text);
    return JoinSgr(text);
}

// From the current rendition without a reset; false where none exists
// (an attribute must go off, or the default colours come back without a
// capability for them).
bool ByChange(const TermCaps& caps, const TermLook& from, const TermLook& to, std::string& text) {
    uint8_t off = from.Flags & ~to.Flags & (LookBold | LookReverse);
    if (off != 0) return false;
    bool toDefault = (to.Fg < 0 && from.Fg >= 0) || (to.Bg < 0 && from.Bg >= 0);
    if (toDefault && caps.DefaultColours.empty()) return false;
    if ((from.Flags & LookLineDrawing) && !(to.Flags & LookLineDrawing)) text += caps.LineDrawingOff;
    if (!(from.Flags & LookLineDrawing) && (to.Flags & LookLineDrawing)) text += caps.LineDrawingOn;
    if ((to.Flags & LookBold) && !(from.Flags & LookBold)) text += caps.Bold;
    if ((to.Flags & LookReverse) && !(from.Flags & LookReverse)) text += caps.Reverse;
    if (toDefault) {
        text += caps.DefaultColours;
        AppendColours(caps, to.Fg, to.Bg, text);
    } else {
        AppendColours(caps, to.Fg != from.Fg ? to.Fg : -1, to.Bg != from.Bg ? to.Bg : -1, text);
    }
    text = JoinSgr(text);
    return true;
}

void SetLook(const TermCaps& caps, TermPen& pen, const TermLook& to, std::string& out) {
    if (pen.LookKnown && pen.Look == to) return;
    std::string reset = ByReset(caps, pen, to);
    std::string change;
    if (pen.LookKnown && ByChange(caps, pen.Look, to, change) && change.size() <= reset.size())
        out += change;
    else
        out += reset;
    pen.Look = to;
    pen.LookKnown = true;
}

// ---------------------------------------------------------------------------
// Cursor moves.

std::string Repeated(const std::string& step, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += step;
    return text;
}

void TakeShorter(std::string& best, bool& have, std::string candidate) {
    if (!have || candidate.size() < best.size()) {
        best = std::move(candidate);
        have = true;
    }
}

// Whether the cells from..to-1 of the row can be written again as they are
// to move the cursor right: each already shows what it should, in exactly
// the current rendition.
bool CanRewrite(const TermPen& pen, const TermCell* shown, const TermCell* target, int from, int to) {
    if (!pen.LookKnown) return false;
    for (int column = from; column < to; ++column) {
        const TermCell& cell = shown[column - 1];
        if (!Matches(cell, target[column - 1]) || cell.Look != pen.Look || cell.Glyph < 0x20 || cell.Glyph == 0x7F)
            return false;
    }
    return true;
}

// From column `from` to `to` on a row whose cells are `shown` (target
// `target`); `have` false when the terminal offers no way.
bool HorizontalMove(const TermCaps& caps, const TermPen& pen, const TermCell* shown, const TermCell* target, int from,
                    int to, std::string& best) {
    best.clear();
    if (to == from) return true;
    bool have = false;
    if (caps.Column != nullptr) TakeShorter(best, have, Expand(caps.Column, to - 1));
    if (to > from) {
        int n = to - from;
        if (caps.Right != nullptr && (n > 1 || caps.Right1.empty())) TakeShorter(best, have, Expand(caps.Right, n));
        if (!caps.Right1.empty() && caps.Right1.size() * static_cast<size_t>(n) < (have ? best.size() : SIZE_MAX))
            TakeShorter(best, have, Repeated(caps.Right1, n));
        size_t rewrite = 0;
        for (int column = from; column < to; ++column) rewrite += GlyphBytes(caps, shown[column - 1].Glyph);
        if ((!have || rewrite < best.size()) && CanRewrite(pen, shown, target, from, to)) {
            std::string text;
            for (int column = from; column < to; ++column) AppendGlyph(caps, shown[column - 1].Glyph, text);
            TakeShorter(best, have, std::move(text));
        }
        return have;
    }
    int n = from - to;
    if (caps.Left != nullptr && (n > 1 || caps.Left1.empty())) TakeShorter(best, have, Expand(caps.Left, n));
    if (!caps.Left1.empty() && caps.Left1.size() * static_cast<size_t>(n) < (have ? best.size() : SIZE_MAX))
        TakeShorter(best, have, Repeated(caps.Left1, n));
    if (!caps.CarriageReturn.empty() && (!have || caps.CarriageReturn.size() < best.size())) {
        std::string rest;
        if (HorizontalMove(caps, pen, shown, target, 1, to, rest)) TakeShorter(best, have, caps.CarriageReturn + rest);
    }
    return have;
}

bool VerticalMove(const TermCaps& caps, int from, int to, std::string& best) {
    best.clear();
    if (to == from) return true;
    bool have = false;
    if (caps.Row != nullptr) TakeShorter(best, have, Expand(caps.Row, to - 1));
    int n = to > from ? to - from : from - to;
    const std::string& step = to > from ? caps.Down1 : caps.Up1;
    const char* steps = to > from ? caps.Down : caps.Up;
    if (steps != nullptr && (n > 1 || step.empty())) TakeShorter(best, have, Expand(steps, n));
    if (!step.empty()) TakeShorter(best, have, Repeated(step, n));
    return have;
}

// Moves the cursor to (column, row) by the shortest way.
void MoveTo(const TermCaps& caps, TermPen& pen, TermShown& shown, const TermScreen& target, int column, int row,
            std::string& out) {
    if (pen.CursorKnown && pen.CursorColumn == column && pen.CursorRow == row) return;
    if (!caps.MoveInAttributes && pen.LookKnown && (pen.Look.Flags & (LookBold | LookReverse))) {
        out += caps.Reset;
        pen.Look = TermLook{};
    }
    std::string best = Expand(caps.Move, row - 1, column - 1);
    if (column == 1 && row == 1 && !caps.Home.empty() && caps.Home.size() < best.size()) best = caps.Home;
    if (pen.CursorKnown) {
        std::string vertical, horizontal;
        if (VerticalMove(caps, pen.CursorRow, row, vertical) &&
            vertical.size() < best.size() &&
            HorizontalMove(caps, pen, shown.Cells[row - 1], target[row - 1], pen.CursorColumn, column, horizontal) &&
            vertical.size() + horizontal.size() < best.size())
            best = vertical + horizontal;
    }
    out += best;
    pen.CursorColumn = column;
    pen.CursorRow = row;
    pen.CursorKnown = true;
}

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
    MoveTo(w.Caps, s.Pen, s, w.Target, column, row, out);
    SetLook(w.Caps, s.Pen, look, out);
    if (scrolls) out += w.Caps.MarginOff;
    AppendGlyph(w.Caps, want.Glyph, out);
    if (scrolls) out += w.Caps.MarginOn;
    s.Cells[row - 1][column - 1] = TermCell{want.Glyph, look};
    if (column < w.Window.Columns && want.Glyph >= 0x20 && want.Glyph != 0x7F)
        s.Pen.CursorColumn = column + 1;
    else
        s.Pen.CursorKnown = false;  // at the margin, wrapped or waiting there
}

// EL from `column`: the rest of the row blank in `look`.
void EraseTail(const Writer& w, TermShown& s, int column, int row, const TermLook& look, std::string& out) {
    MoveTo(w.Caps, s.Pen, s, w.Target, column, row, out);
    SetLook(w.Caps, s.Pen, look, out);
    out += w.Caps.EraseToEnd;
    for (int c = column; c <= w.Seen.Columns; ++c) s.Cells[row - 1][c - 1] = TermCell{U' ', s.Pen.Look};
}

// The first column from which the row's target is blank in one rendition
// that EL can give, up to the window's edge; past the row when there is none.
int BlankTailStart(const Writer& w, int row) {
    const TermCell* cells = w.Target[row - 1];
    int last = w.Seen.Columns;
    const TermCell& end = cells[last - 1];
    if (!IsBlank(end) || !Erasable(w.Caps, w.Window, end.Look)) return last + 1;
    int column = last;
    while (column > 1 && cells[column - 2] == end) --column;
    return column;
}

void WriteCellsFrom(const Writer& w, TermShown& s, int row, int column, std::string& out) {
    for (int c = column; c <= w.Seen.Columns; ++c)
        if (!Matches(s.Cells[row - 1][c - 1], w.Target[row - 1][c - 1])) WriteCell(w, s, c, row, out);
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
    for (int column = span.First; column <= span.Last; ++column) {
        if (Matches(s.Cells[row - 1][column - 1], w.Target[row - 1][column - 1])) continue;
        if (tail == 0) tail = BlankTailStart(w, row);
        if (column >= tail) {
            // Erase the rest, or write what differs in it: whichever is shorter.
            RowState before = SaveRow(s, row);
            std::string byWrite;
            WriteCellsFrom(w, s, row, column, byWrite);
            RowState written = SaveRow(s, row);
            LoadRow(s, row, before);
            std::string byErase;
            EraseTail(w, s, column, row, w.Target[row - 1][w.Seen.Columns - 1].Look, byErase);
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
            if (!IsBlank(cell) || !Erasable(w.Caps, w.Window, cell.Look)) continue;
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
        out += Expand(w.Caps.Move, row - 1, from - 1);
        SetLook(w.Caps, s.Pen, w.Caps.WindowLook, out);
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
    SetLook(w.Caps, s.Pen, look, out);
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

void UpdateRows(const Writer& w, TermShown& s, uint32_t rows, int cursorColumn, int cursorRow, std::string& out) {
    for (int row = 1; row <= w.Seen.Rows; ++row)
        if (rows & (1u << (row - 1))) UpdateRow(w, s, row, out);
    MoveTo(w.Caps, s.Pen, s, w.Target, cursorColumn, cursorRow, out);
}

int CountDifferences(const Writer& w, const TermShown& s, uint32_t rows) {
    int count = 0;
    for (int row = 1; row <= w.Seen.Rows; ++row) {
        if (!(rows & (1u << (row - 1)))) continue;
        TermSpan span = SpanOf(w, row);
        for (int column = span.First; column <= span.Last; ++column)
            if (!Matches(s.Cells[row - 1][column - 1], w.Target[row - 1][column - 1])) ++count;
    }
    return count;
}

// Below this many changed cells a clear can never pay for itself.
constexpr int ClearWorthTrying = 160;

}  // namespace

std::string JoinSgr(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Whether `out` ends with an SGR, and whether that one has no parameters.
    bool afterSgr = false, afterEmpty = false;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\033' && i + 1 < text.size() && text[i + 1] == '[') {
            size_t j = i + 2;
            while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == ';')) ++j;
            if (j < text.size() && text[j] == 'm') {
                bool empty = j == i + 2;
                if (afterSgr) {
                    // Before the last one's 'm': ";" and these parameters (0 for none).
                    out.pop_back();
                    if (afterEmpty) out += '0';
                    out += ';';
                    if (empty) out += '0';
                    afterEmpty = false;
                } else {
                    out += "\033[";
                    afterEmpty = empty;
                }
                for (size_t k = i + 2; k < j; ++k) out += text[k];
                out += 'm';
                afterSgr = true;
                i = j + 1;
                continue;
            }
        }
        out += text[i++];
        afterSgr = false;
    }
    return out;
}

TermCaps CapsFromTerminfo(bool newlineGoesHome) {
    TermCaps caps;
    caps.Reset = Plain(exit_attribute_mode);
    caps.Bold = Plain(enter_bold_mode);
    caps.Reverse = Plain(enter_reverse_mode);
    caps.LineDrawingOn = Plain(enter_alt_charset_mode);
    caps.LineDrawingOff = Plain(exit_alt_charset_mode);
    caps.DefaultColours = Plain(orig_pair);
    caps.CarriageReturn = Plain(carriage_return);
    caps.Left1 = Plain(cursor_left);
    caps.Right1 = Plain(cursor_right);
    caps.Up1 = Plain(cursor_up);
    caps.Down1 = Plain(cursor_down);
    if (caps.Down1 == "\n" && newlineGoesHome) caps.Down1.clear();
    caps.Home = Plain(cursor_home);
    caps.EraseToEnd = Plain(clr_eol);
    caps.Clear = Plain(clear_screen);
    caps.MarginOff = Plain(exit_am_mode);
    caps.MarginOn = Plain(enter_am_mode);
    caps.Move = Parametric(cursor_address);
    caps.Column = Parametric(column_address);
    caps.Row = Parametric(row_address);
    caps.Left = Parametric(parm_left_cursor);
    caps.Right = Parametric(parm_right_cursor);
    caps.Up = Parametric(parm_up_cursor);
    caps.Down = Parametric(parm_down_cursor);
    caps.Foreground = Parametric(set_a_foreground);
    caps.Background = Parametric(set_a_background);
    if (caps.Foreground == nullptr || caps.Background == nullptr) {
        caps.Foreground = Parametric(set_foreground);
        caps.Background = Parametric(set_background);
        caps.ForegroundIsOld = caps.Foreground != nullptr;
    }
    caps.AutoMargin = auto_right_margin;
    caps.WrapHeld = eat_newline_glitch;
    caps.EraseInColour = back_color_erase;
    caps.MoveInAttributes = move_standout_mode;
    return caps;
}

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
    if (CountDifferences(w, shown, rows) < ClearWorthTrying) {
        UpdateRows(w, shown, rows, cursorColumn, cursorRow, out);
        return;
    }
    // Many cells change: clearing first may be shorter.
    static TermShown cleared;
    cleared = shown;
    std::string byClear, byDiff;
    ClearAll(whole, cleared, byClear);
    UpdateRows(whole, cleared, AllRows, cursorColumn, cursorRow, byClear);
    UpdateRows(w, shown, rows, cursorColumn, cursorRow, byDiff);
    if (byClear.size() < byDiff.size()) {
        shown = cleared;
        out += byClear;
    } else {
        out += byDiff;
    }
}

void TermClearWindow(TermShown& shown, const TermCaps& caps, const TermWindow& window, std::string& out) {
    const TermLook& look = caps.WindowLook;
    bool byClear = look.Bg < 0 || caps.EraseInColour;
    SetLook(caps, shown.Pen, byClear ? look : TermLook{}, out);
    out += caps.Clear;
    if (!byClear) {
        for (int row = 1; row <= window.Rows; ++row) {
            int to = window.Columns;
            if (row == window.Rows && caps.AutoMargin && !caps.WrapHeld) --to;  // it would scroll
            out += Expand(caps.Move, row - 1, 0);
            SetLook(caps, shown.Pen, look, out);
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
