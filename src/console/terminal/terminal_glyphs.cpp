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

bool UnicodeLocale() { return unicodeLocale; }

TermCell MakeCell(uint8_t character, TermLook look) {
    if (unicodeLocale) return TermCell{Cp437ToUnicode(character), look};
    GlyphFallback fallback = FallbackGlyph(character);
    if (fallback.LineDrawing != '\0') {
        // The library's line-drawing table already falls back to ASCII on
        // terminals without the alternate character set.
        chtype drawn = acs_map[static_cast<unsigned char>(fallback.LineDrawing)];
        if (drawn & A_ALTCHARSET) look.Flags |= LookLineDrawing;
        return TermCell{static_cast<char32_t>(drawn & A_CHARTEXT), look};
    }
    return TermCell{static_cast<char32_t>(static_cast<unsigned char>(fallback.Ascii)), look};
}
