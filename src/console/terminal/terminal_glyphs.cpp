// Code page 437 characters as the terminal can show them.
#include <langinfo.h>
#include <term.h>

#include <cstring>

#include "console/cp437.h"
#include "console/glyph_fallback.h"
#include "console/terminal/terminal.h"

namespace {

bool unicodeLocale = false;

// What each letter of the line-drawing set is sent as: the terminal's own
// character in its alternate set where its entry (acsc) has the letter, else
// the library's ASCII stand-in for it.
struct LineDrawingGlyph {
    char Sent;
    bool Alternate;
};
LineDrawingGlyph lineDrawing[128];

// The library's stand-ins, letter then stand-in.
constexpr const char StandIns[] = "l+m+k+j+u+t+v+w+q-x|n+o~s_`+a:f'g#~o,<+>.v-^h#i#0#p-r-y<z>{*|!}f";

}  // namespace

void StartGlyphs() {
    const char* codeset = nl_langinfo(CODESET);
    unicodeLocale = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
    for (int c = 0; c < 128; ++c) lineDrawing[c] = {static_cast<char>(c), true};
    for (const char* p = StandIns; p[0] != '\0' && p[1] != '\0'; p += 2) lineDrawing[static_cast<int>(p[0])] = {p[1], false};
    const char* pairs = acs_chars;
    const char* on = enter_alt_charset_mode;
    if (pairs == nullptr || pairs == reinterpret_cast<const char*>(-1) || on == nullptr ||
        on == reinterpret_cast<const char*>(-1))
        return;
    for (const char* p = pairs; p[0] != '\0' && p[1] != '\0'; p += 2) {
        auto letter = static_cast<unsigned char>(p[0]);
        if (letter < 128) lineDrawing[letter] = {p[1], true};
    }
}

bool UnicodeLocale() { return unicodeLocale; }

TermCell MakeCell(uint8_t character, TermLook look) {
    if (unicodeLocale) return TermCell{Cp437ToUnicode(character), look};
    GlyphFallback fallback = FallbackGlyph(character);
    if (fallback.LineDrawing != '\0') {
        const LineDrawingGlyph& drawn = lineDrawing[static_cast<unsigned char>(fallback.LineDrawing) & 0x7F];
        if (drawn.Alternate) look.Flags |= LookLineDrawing;
        return TermCell{static_cast<char32_t>(static_cast<unsigned char>(drawn.Sent)), look};
    }
    return TermCell{static_cast<char32_t>(static_cast<unsigned char>(fallback.Ascii)), look};
}
