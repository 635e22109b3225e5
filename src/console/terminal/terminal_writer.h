// The terminal console's screen writer: it compares the screen the terminal
// should show with the one it shows and sends only the cells that differ
// (after a scroll of the rows that moved up or down, where that is shorter),
// each reached by the shortest cursor move the terminal's terminfo entry
// offers (an absolute or relative move, a carriage return, a backspace, or
// the unchanged cells in between written again) and drawn with the shortest
// change of rendition it offers (attributes added, or a reset and the
// whole rendition, consecutive SGRs joined). A rendition stays on between
// updates, so a letter typed where the cursor already stands, in the
// colours of the letter before it, is that letter's bytes alone.
//
// The library (ncursesw) is kept for the terminfo entry and the keys; it
// draws nothing once the writer has taken over.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "console/console.h"

// A cell's rendition on the terminal: colour numbers of the terminal
// (-1: its own default colour), bold, reverse, the line-drawing set.
struct TermLook {
    int16_t Fg = -1;
    int16_t Bg = -1;
    uint8_t Flags = 0;
    bool operator==(const TermLook&) const = default;
};
constexpr uint8_t LookBold = 1;
constexpr uint8_t LookReverse = 2;
constexpr uint8_t LookLineDrawing = 4;

// One cell: its character (a Unicode code point, or in the line-drawing set
// the set's letter; 0: not known) and its rendition.
struct TermCell {
    char32_t Glyph = 0;
    TermLook Look;
    bool operator==(const TermCell&) const = default;
};

using TermScreen = TermCell[ScreenRows][ScreenColumns];

// Capabilities with parameters as expanded so far (tiparm is slow enough
// to be most of a frame's time).
struct TermExpansions;

// What the writer needs of the terminal: its capabilities with their
// padding taken out (empty or null where the terminal has none).
struct TermCaps {
    // Plain strings.
    std::string Reset, Bold, Reverse, LineDrawingOn, LineDrawingOff, DefaultColours;
    std::string CarriageReturn, Left1, Right1, Up1, Down1, Home, EraseToEnd, Clear;
    std::string MarginOff, MarginOn;
    std::string ScrollUp1, ScrollDown1;  // ind, ri: the lines move up, down
    // Capabilities with parameters, as terminfo has them (expanded with tiparm).
    const char* Move = nullptr;  // cup
    const char* Column = nullptr, *Row = nullptr;  // hpa, vpa
    const char* Left = nullptr, *Right = nullptr, *Up = nullptr, *Down = nullptr;  // cub, cuf, cuu, cud
    const char* Foreground = nullptr, *Background = nullptr;  // setaf, setab
    const char* ScrollRegion = nullptr;  // csr
    const char* ScrollUp = nullptr, *ScrollDown = nullptr;  // indn, rin
    bool ForegroundIsOld = false;  // setf/setb: blue and red change places
    bool AutoMargin = false;       // am
    bool WrapHeld = false;         // xenl: the cursor waits at the margin
    bool EraseInColour = false;    // bce
    bool MoveInAttributes = true;  // msgr
    bool Utf8 = false;             // code points above 127 go out as UTF-8
    // The rendition of the window's blank cells beside the screen, and of a
    // clear where nothing says otherwise: the terminal's own, or colours the
    // program takes for them.
    TermLook WindowLook;
    // Made on first use; copies share it (they have the same capabilities).
    std::shared_ptr<TermExpansions> Expanded;
};


// The capabilities of the terminal the library set up (setupterm, newterm).
// `newlineGoesHome`: the terminal's line feed also returns the carriage
// (ONLCR), so a cursor_down of "\n" is not a plain move down.
TermCaps CapsFromTerminfo(bool newlineGoesHome);

// Where the terminal's cursor stands and the rendition it writes in.
struct TermPen {
    int CursorColumn = 1, CursorRow = 1;
    bool CursorKnown = false;  // false after a write that may have wrapped
    TermLook Look;
    bool LookKnown = false;
};

// What the terminal shows, as far as the writer knows.
struct TermShown {
    bool Known = false;  // false: the next update clears and draws all
    TermScreen Cells;
    TermPen Pen;
};

// The terminal's window: its size, of which the screen takes the top left
// (a smaller window shows only the part of the screen it has).
struct TermWindow {
    int Columns = ScreenColumns;
    int Rows = ScreenRows;
};

// The columns First..Last (1-based) of a row.
struct TermSpan {
    int16_t First = 1;
    int16_t Last = ScreenColumns;
};

// Appends to `out` the bytes that make the terminal show `target` with the
// cursor at (cursorColumn, cursorRow) and brings `shown` up to date. Only
// the rows in `rows` (bit 0 = row 1) are compared, and in them, where
// `spans` is given, only its columns (the target has changed nowhere else
// since the last update), unless nothing is known.
void TermUpdate(TermShown& shown, const TermCaps& caps, const TermWindow& window, const TermScreen& target,
                uint32_t rows, int cursorColumn, int cursorRow, std::string& out, const TermSpan* spans = nullptr);

// Clears the whole window in its own rendition (caps.WindowLook) and forgets
// the screen: the next update draws it all.
void TermClearWindow(TermShown& shown, const TermCaps& caps, const TermWindow& window, std::string& out);

// Appends what gives the terminal its own rendition back (at the end, or
// before something else writes to it).
void TermNormal(TermShown& shown, const TermCaps& caps, std::string& out);

// A capability's text without its padding marks ($<5>); empty when the
// terminal has none.
std::string CapabilityText(const char* capability);

// A capability with one or two parameters (b < 0: one), expanded and
// without its padding; kept in caps.Expanded once made.
const std::string& TermExpand(const TermCaps& caps, const char* capability, int a, int b = -1);

// Joins consecutive SGR sequences ("ESC [ 1 m ESC [ 3 4 m" becomes
// "ESC [ 1 ; 3 4 m", "ESC [ m" counted as 0).
std::string JoinSgr(const std::string& text);
