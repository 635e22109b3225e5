#include "console/glyph_fallback.h"

namespace {

// Bytes 0-31, the PC's glyphs for the control codes (a blank in the
// line-drawing rows: nothing there).
constexpr char LowAscii[] = " oo****o#o#*****><|!PS_|^v><L-^v";
constexpr char LowLineDrawing[] = "    `  ~        +,      -.+,  -.";

// Bytes 127-255, 32 to a line from 127.
constexpr char HighAscii[] =
    "^CueaaaaceeeiiiAAEaAooouuyOUcLYP"
    "faiounNao?--//!<>.:#|++++++|++++"
    "+++++-++++++++=+++++++++++++####"
    "#aBGpSsutFOOd8fen=+><()/~o..vn2o"
    " ";
constexpr char HighLineDrawing[] =
    "                             }  "
    "                 aaaxuuukkuxkjjj"
    "kmvwtqnttmlvwtqnvvwwmmllnnjl0000"
    "0   {             gzy    f~~   ~"
    " ";

static_assert(sizeof LowAscii == 33 && sizeof LowLineDrawing == 33);
static_assert(sizeof HighAscii == 130 && sizeof HighLineDrawing == 130);

GlyphFallback From(char lineDrawing, char ascii) {
    return {lineDrawing == ' ' ? '\0' : lineDrawing, ascii};
}

}  // namespace

GlyphFallback FallbackGlyph(uint8_t character) {
    if (character < 32) return From(LowLineDrawing[character], LowAscii[character]);
    if (character < 127) return {'\0', static_cast<char>(character)};
    return From(HighLineDrawing[character - 127], HighAscii[character - 127]);
}
