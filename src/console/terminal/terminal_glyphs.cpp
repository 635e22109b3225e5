// Code page 437 characters as the terminal can show them.
#include <langinfo.h>

#include <cstring>

#include "console/cp437.h"
#include "console/glyph_fallback.h"
#include "console/terminal/terminal.h"

namespace {

bool unicodeLocale = false;

}  // namespace

void StartGlyphs() {
    const char* codeset = nl_langinfo(CODESET);
    unicodeLocale = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

void MakeCell(cchar_t& cell, uint8_t character, attr_t attrs, short pair) {
    wchar_t text[2] = {0, 0};
    if (unicodeLocale) {
        text[0] = static_cast<wchar_t>(Cp437ToUnicode(character));
    } else {
        GlyphFallback fallback = FallbackGlyph(character);
        if (fallback.LineDrawing != '\0') {
            // The library's line-drawing table already falls back to ASCII
            // on terminals without the alternate character set.
            chtype drawn = acs_map[static_cast<unsigned char>(fallback.LineDrawing)];
            text[0] = static_cast<wchar_t>(drawn & A_CHARTEXT);
            attrs |= drawn & A_ALTCHARSET;
        } else {
            text[0] = static_cast<wchar_t>(fallback.Ascii);
        }
    }
    setcchar(&cell, text, attrs, pair, nullptr);
}
