// The bytes that bring a code page 437 ANSI-BBS terminal (CTerm, ANSI.SYS,
// NetRunner, a telnet client that says "ansi") in line with video memory.
// One byte per cell as it is in video memory, never UTF-8; only the escape
// sequences all of them take: CUP, CUU/CUD/CUF/CUB, CR and BS, ED 2, EL,
// SGR 0, 1 (bright foreground), 30-37 and 40-47 (the blink bit is not
// shown, as on the terminal console; SGR 5 and 7 are never needed), and
// cursor show/hide; on a CTerm also SU (CSI n S) for a screen that moved up. Written so that it does not matter whether the terminal
// wraps as soon as column 80 is written or at the next character: after a
// write to column 80 the next move is absolute, and the screen's last cell
// is erased, never written. Pure functions over a model of the terminal: no
// I/O here. A terminal of exactly 80x25 is assumed only in that rows 1-25
// and columns 1-80 are addressed; nothing relies on the terminal scrolling
// by itself. A CTerm is told to scroll (SU), which moves rows 1-25 up on a
// screen of any height: the rows below, never written after the first
// clear, are blank.
#pragma once

#include <cstdint>
#include <string>

#include "console/colour_quantise.h"
#include "console/console.h"

// What the terminal shows, as far as the link knows.
struct AnsiTerminalState {
    bool Known = false;  // false: nothing is known; the next update redraws all
    Cell Cells[ScreenRows][ScreenColumns];
    int CursorColumn = 1, CursorRow = 1;  // where the terminal's cursor stands
    bool CursorKnown = false;              // false after a write that may have wrapped
    uint8_t Attr = 0x07;                   // the terminal's current rendition
    bool AttrKnown = false;
    // The terminal scrolls its whole screen up on CSI n S, filling the new
    // lines in the current background, and keeps the cursor (CTerm); a
    // screen that moved up is then sent as that and what differs.
    bool CanScrollUp = false;
};

// Appends to `out` the bytes that make the terminal show `video` with the
// cursor at (cursorColumn, cursorRow), each attribute drawn through `look`
// (the colours a fade currently shows them as; identity when no fade is on),
// and brings `shown` up to date. Sends only what differs, by the shortest
// moves and SGR changes it finds; a letter typed where the cursor and the
// colours already are is that one byte. A cursor off the screen is taken
// to its nearest cell.
void AnsiUpdate(AnsiTerminalState& shown, const Cell (&video)[ScreenRows][ScreenColumns], int cursorColumn,
                int cursorRow, const TextColourMap& look, std::string& out);

// Appends a clear of the whole screen (SGR and ED 2) in the background
// most of `video` has, as AnsiUpdate would begin a redraw, and brings
// `shown` up to date: an update after it draws on the cleared screen.
void AnsiClear(AnsiTerminalState& shown, const Cell (&video)[ScreenRows][ScreenColumns], const TextColourMap& look,
               std::string& out);

// The colour map that draws every attribute as it is.
TextColourMap IdentityColourMap();

// Forgets what the terminal shows (after a reconnect, or when the
// terminal may have been changed behind the link): the next update redraws.
void AnsiForget(AnsiTerminalState& shown);

// The byte sent for a cell's character: the code page 437 byte itself, but
// a blank for NUL and 255, and a look-alike for the bytes that some BBS
// terminal acts on instead of showing (BEL, BS, HT, LF, VT, FF, CR, SO, SI,
// ESC, DEL). After any other byte below 32 the cursor is taken as unknown,
// since a terminal that ignores it does not step over it.
uint8_t AnsiCellByte(uint8_t character);
// What the terminal is made to show for a cell of video memory at (column,
// row), colours drawn through `look`: its byte as above, the attribute
// without the blink bit, a blank for a glyph drawn in its background
// colour. The screen's last cell (80,25) is never written, since on a
// terminal that wraps at once that scrolls the screen: it shows a blank in
// the cell's background colour, erased there with EL.
Cell AnsiShownCell(const Cell& cell, int column, int row, const TextColourMap& look);
// Whether two cells look the same on the terminal: the same byte and
// attribute, or both blank (blank, NUL, 255) on the same background.
bool AnsiSameLook(const Cell& a, const Cell& b);

// Cursor visibility (DECTCEM), which CTerm, NetRunner and xterm-style
// terminals take; ANSI.SYS ignores it.
constexpr const char* AnsiCursorShow = "\033[?25h";
constexpr const char* AnsiCursorHide = "\033[?25l";
// Light grey on black (SGR 0), for the link's end: the screen stays.
constexpr const char* AnsiNormalRendition = "\033[0m";

// CTerm's palette (entries 0-15 numbered in the terminal's colour order, red
// first, as its SGR colours are): the OSC 4 sequences that set the sixteen text colours the
// terminal shows to those of `palette` (256 DAC entries), for the entries
// that differ from `sent`, which is brought up to date. `sentKnown` false:
// send all sixteen.
void AnsiPaletteUpdate(DacEntry (&sent)[16], bool& sentKnown, const DacEntry* palette, std::string& out);
// The PC text colours video memory shows: bit c for colour c, set for every
// cell's background and for the foreground of every cell that shows a glyph.
uint16_t AnsiColoursInUse(const Cell (&video)[ScreenRows][ScreenColumns]);
// As AnsiPaletteUpdate, but only the entries of the colours in `inUse` are
// brought up to date (all sixteen the first time); the others follow when
// they come into use. A fade then costs only the colours on the screen.
void AnsiPaletteUpdateInUse(DacEntry (&sent)[16], bool& sentKnown, const DacEntry* palette, uint16_t inUse,
                            std::string& out);
// CTerm's palette back to its own (OSC 104).
std::string AnsiPaletteReset();
