// CTerm's palette, the part of the link's writer that speaks OSC 4 (declared
// in ansi_writer.h): the colours video memory shows, and the entries that
// differ from what the terminal was last sent.
#include "console/ansi/ansi_writer.h"

#include "console/vga_palette.h"

namespace {

int Background(uint8_t attr) { return (attr >> 4) & 0x07; }
bool IsBlank(uint8_t character) { return character == ' ' || character == 0 || character == 0xFF; }

void AppendNumber(std::string& out, int n) {
    if (n >= 10) AppendNumber(out, n / 10);
    out += static_cast<char>('0' + n % 10);
}

}  // namespace

uint16_t AnsiColoursInUse(const Cell (&video)[ScreenRows][ScreenColumns]) {
    uint16_t used = 0;
    for (const auto& row : video)
        for (const Cell& cell : row) {
            int fg = cell.Attr & 0x0F, bg = Background(cell.Attr);
            used = static_cast<uint16_t>(used | (1u << bg));
            if (!IsBlank(cell.Char) && fg != bg) used = static_cast<uint16_t>(used | (1u << fg));
        }
    return used;
}

void AnsiPaletteUpdate(DacEntry (&sent)[16], bool& sentKnown, const DacEntry* palette, std::string& out) {
    AnsiPaletteUpdateInUse(sent, sentKnown, palette, 0xFFFF, out);
}

void AnsiPaletteUpdateInUse(DacEntry (&sent)[16], bool& sentKnown, const DacEntry* palette, uint16_t inUse,
                            std::string& out) {
    static const char Hex[] = "0123456789abcdef";
    std::string body;
    for (int ansi = 0; ansi < 16; ++ansi) {
        int pc = AnsiColour(ansi);  // the swap is its own inverse
        DacEntry now = palette[TextColourDacIndex[pc]];
        DacEntry& was = sent[pc];
        if (sentKnown && !(inUse & (1u << pc))) continue;
        if (sentKnown && now.Red == was.Red && now.Green == was.Green && now.Blue == was.Blue) continue;
        was = now;
        body += body.empty() ? "4;" : ";";
        AppendNumber(body, ansi);
        body += ";rgb:";
        const uint8_t parts[3] = {now.Red, now.Green, now.Blue};
        for (int i = 0; i < 3; ++i) {
            int value = DacTo8Bit(parts[i] & 0x3F);
            if (i > 0) body += '/';
            body += Hex[value >> 4];
            body += Hex[value & 15];
        }
    }
    sentKnown = true;
    if (body.empty()) return;
    out += "\033]";
    out += body;
    out += "\033\\";
}

std::string AnsiPaletteReset() { return "\033]104\033\\"; }
