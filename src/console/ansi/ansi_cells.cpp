// What a cell of video memory looks like on a BBS terminal (declared in
// ansi_writer.h): the byte sent for its character, its colours through a
// fade's map, and when two cells look the same.
#include "console/ansi/ansi_writer.h"

namespace {

constexpr int LastColumn = ScreenColumns;
constexpr int LastRow = ScreenRows;

bool IsBlank(uint8_t character) { return character == ' ' || character == 0 || character == 0xFF; }
int Background(uint8_t attr) { return (attr >> 4) & 7; }

}  // namespace

TextColourMap IdentityColourMap() {
    TextColourMap map{};
    for (int c = 0; c < 16; ++c) map.Fg[c] = static_cast<uint8_t>(c);
    for (int c = 0; c < 8; ++c) map.Bg[c] = static_cast<uint8_t>(c);
    return map;
}

void AnsiForget(AnsiTerminalState& shown) {
    shown.Known = false;
    shown.CursorKnown = false;
    shown.AttrKnown = false;
}

uint8_t AnsiCellByte(uint8_t character) {
    switch (character) {
        case 0x00: return ' ';
        case 0x07: return 0xF9;   // bullet: small centred dot
        case 0x08: return 0xDB;   // inverse bullet: full block
        case 0x09: return 'o';    // circle
        case 0x0A: return 0xDB;   // inverse circle: full block
        case 0x0B: return 'o';    // male sign
        case 0x0C: return '+';    // female sign
        case 0x0D: return 'd';    // quaver
        case 0x0E: return 'd';    // two quavers
        case 0x0F: return '*';    // sun
        case 0x1B: return 0x11;   // left arrow: left triangle
        case 0x7F: return 0x1E;   // house: up triangle
        case 0xFF: return ' ';    // no-break space
        default: return character;
    }
}

Cell AnsiShownCell(const Cell& cell, int column, int row, const TextColourMap& look) {
    int fg = look.Fg[cell.Attr & 0x0F] & 0x0F;
    int bg = look.Bg[Background(cell.Attr)] & 0x07;
    Cell shown{AnsiCellByte(cell.Char), static_cast<uint8_t>(fg | (bg << 4))};
    // A glyph in its own background colour is a blank to look at.
    if (fg == bg || (column == LastColumn && row == LastRow)) shown.Char = ' ';
    return shown;
}

bool AnsiSameLook(const Cell& a, const Cell& b) {
    if (IsBlank(a.Char) && IsBlank(b.Char)) return Background(a.Attr) == Background(b.Attr);
    return a.Char == b.Char && (a.Attr & 0x7F) == (b.Attr & 0x7F);
}
