// A model of a code page 437 ANSI-BBS terminal, 80x25 or fewer rows: the one
// terminal of the tests, the fuzzer and the end-to-end BBS client. It shows
// what a BBS terminal shows (ED and EL in all their forms, SGR 0/1/5/7/22/27
// and the colours, CUP and the relative moves, saved cursor, OSC 4 and 104,
// CTerm's ANSI music), answers the link's questions (CSI 6n; on a CTerm
// also DECRQSS, and DECSSDT changes its status line) and notes as a problem
// anything outside the set the link may send: the test oracle for the
// writer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

enum class WrapRule : uint8_t {
    AtOnce,    // CTerm, ANSI.SYS, the PC console: writing column 80 moves to the next line
    AtNextChar  // VT and xterm: the cursor stays at column 80 until the next character
};

struct ModelTerminal {
    WrapRule Wrap = WrapRule::AtOnce;
    bool ClearHomes = true;  // CSI 2 J also homes the cursor (CTerm, ANSI.SYS)
    // Bytes below 32 other than the controls are shown as glyphs (CTerm);
    // otherwise they are ignored (a VT).
    bool ControlGlyphs = true;
    // CSI n S scrolls the screen up (CTerm); otherwise it is a problem.
    bool ScrollUpCommand = false;
    // The window's rows (at most 25 are modelled; more only show in the
    // cursor position it reports) and CTerm's status line's type (DECSSDT:
    // 0 none, 1 its own indicator, 2 the host's), which takes the window's
    // last row unless 0.
    int WindowRows = ScreenRows;
    int StatusType = 0;
    // Answers CSI 6n; answers CSI c, DECRQSS and DECSSDT as CTerm does.
    bool AnswersPosition = true;
    bool Cterm = false;
    int SpeedIndex = 0;       // DECSCS's emulated speed, as DECRQSS *r reports it
    std::string Replies;      // answers not yet taken by the link's other end
    std::vector<std::string> StatusTypes;  // DECSSDT sequences seen, as sent
    Cell Cells[ScreenRows][ScreenColumns];
    int Column = 1, Row = 1;
    bool WrapPending = false;
    uint8_t Fg = 7, Bg = 0;
    bool Bold = false, Blink = false, Reverse = false;
    bool CursorVisible = true;
    int Scrolls = 0;
    std::vector<std::string> Problems;  // sequences or bytes outside the link's set
    std::vector<std::string> Oscs;      // OSC strings, as sent between ESC ] and ST (or BEL)
    std::vector<std::string> Music;     // ANSI music strings, between CSI | and SO
    int Queries = 0;                    // device-attributes questions (CSI c) seen
    int SavedColumn = 1, SavedRow = 1;
    // The sixteen colours as OSC 4 set them (terminal order, 8-bit RGB);
    // -1 for the terminal's own (never set, or reset by OSC 104).
    int PaletteRgb[16][3];

    // Parser state between Feed calls.
    int Phase = 0;
    std::string Sequence;
};

// Starts with a screen of light grey blanks on black, the cursor home. The
// cells are filled with `fill` to tell cells never written from blanks.
void ModelReset(ModelTerminal& term, WrapRule wrap, uint8_t fillChar = '?', uint8_t fillAttr = 0x5E);
void ModelFeed(ModelTerminal& term, std::string_view bytes);
// The rows the program can use: the window's, less the status line's.
int ModelRows(const ModelTerminal& term);
// The model's colour for terminal colour `index` as 0xRRGGBB, -1 if its own.
int ModelPaletteColour(const ModelTerminal& term, int index);
// The rendition the model writes with now, as a PC attribute byte.
uint8_t ModelAttr(const ModelTerminal& term);
