// The writer's pen (see terminal_pen.h): the shortest change of rendition
// and the shortest cursor move that the terminal's capabilities offer.
#include "console/terminal/terminal_pen.h"

#include <cstdint>
#include <string>

#include "console/cp437.h"

bool TermIsBlank(const TermCell& cell) { return cell.Glyph == U' '; }

// A shown cell not known (glyph 0) matches nothing. A blank counts with its
// whole rendition, the foreground too, as the library drew it: what the
// terminal holds for each cell stays as it was.
bool TermMatches(const TermCell& shown, const TermCell& target) { return shown.Glyph != 0 && shown == target; }

void TermAppendGlyph(const TermCaps& caps, char32_t glyph, std::string& out) {
    if (glyph < 0x80)
        out += static_cast<char>(glyph);
    else if (caps.Utf8)
        AppendUtf8(out, glyph);
    else
        out += '?';
}

namespace {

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
    if (fg >= 0 && caps.Foreground != nullptr) out += TermExpand(caps, caps.Foreground, caps.ForegroundIsOld ? OldColour(fg) : fg);
    if (bg >= 0 && caps.Background != nullptr) out += TermExpand(caps, caps.Background, caps.ForegroundIsOld ? OldColour(bg) : bg);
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

}  // namespace

void TermSetLook(const TermCaps& caps, TermPen& pen, const TermLook& to, std::string& out) {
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

std::string TermRepeated(const std::string& step, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += step;
    return text;
}

namespace {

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
        if (!TermMatches(cell, target[column - 1]) || cell.Look != pen.Look || cell.Glyph < 0x20 || cell.Glyph == 0x7F)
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
    if (caps.Column != nullptr) TakeShorter(best, have, TermExpand(caps, caps.Column, to - 1));
    if (to > from) {
        int n = to - from;
        if (caps.Right != nullptr && (n > 1 || caps.Right1.empty())) TakeShorter(best, have, TermExpand(caps, caps.Right, n));
        if (!caps.Right1.empty() && caps.Right1.size() * static_cast<size_t>(n) < (have ? best.size() : SIZE_MAX))
            TakeShorter(best, have, TermRepeated(caps.Right1, n));
        size_t rewrite = 0;
        for (int column = from; column < to; ++column) rewrite += GlyphBytes(caps, shown[column - 1].Glyph);
        if ((!have || rewrite < best.size()) && CanRewrite(pen, shown, target, from, to)) {
            std::string text;
            for (int column = from; column < to; ++column) TermAppendGlyph(caps, shown[column - 1].Glyph, text);
            TakeShorter(best, have, std::move(text));
        }
        return have;
    }
    int n = from - to;
    if (caps.Left != nullptr && (n > 1 || caps.Left1.empty())) TakeShorter(best, have, TermExpand(caps, caps.Left, n));
    if (!caps.Left1.empty() && caps.Left1.size() * static_cast<size_t>(n) < (have ? best.size() : SIZE_MAX))
        TakeShorter(best, have, TermRepeated(caps.Left1, n));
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
    if (caps.Row != nullptr) TakeShorter(best, have, TermExpand(caps, caps.Row, to - 1));
    int n = to > from ? to - from : from - to;
    const std::string& step = to > from ? caps.Down1 : caps.Up1;
    const char* steps = to > from ? caps.Down : caps.Up;
    if (steps != nullptr && (n > 1 || step.empty())) TakeShorter(best, have, TermExpand(caps, steps, n));
    if (!step.empty()) TakeShorter(best, have, TermRepeated(step, n));
    return have;
}

}  // namespace

// Moves the cursor to (column, row) by the shortest way.
void TermMoveTo(const TermCaps& caps, TermPen& pen, TermShown& shown, const TermScreen& target, int column, int row,
                std::string& out) {
    if (pen.CursorKnown && pen.CursorColumn == column && pen.CursorRow == row) return;
    if (!caps.MoveInAttributes && pen.LookKnown && (pen.Look.Flags & (LookBold | LookReverse))) {
        out += caps.Reset;
        pen.Look = TermLook{};
    }
    std::string best = TermExpand(caps, caps.Move, row - 1, column - 1);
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
