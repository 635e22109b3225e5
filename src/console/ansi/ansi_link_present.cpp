// Showing video memory on the link: only what changed since the terminal
// last showed it, the palette as CTerm takes it (or the fade drawn in the
// sixteen colours elsewhere), a notice of the link's own over the bottom row,
// and no frame while the link still carries the last ones.
#include <cstring>
#include <string>

#include "console/ansi/ansi_link_parts.h"
#include "console/ansi/ansi_writer.h"
#include "console/console.h"

bool LinkFrameOwed = false;

namespace {

AnsiTerminalState shown;
DacEntry sentPalette[16];
bool sentPaletteKnown = false;

std::string notice;
int64_t noticeEndUs = 0;
constexpr uint8_t NoticeAttr = 0x4F;  // white on red

Cell frame[ScreenRows][ScreenColumns];

void BuildFrame() {
    std::memcpy(frame, VideoMemory, sizeof frame);
    if (notice.empty()) return;
    Cell* row = frame[ScreenRows - 1];
    for (int c = 0; c < ScreenColumns; ++c) row[c] = {' ', NoticeAttr};
    size_t length = notice.size() < ScreenColumns ? notice.size() : ScreenColumns;
    size_t start = (ScreenColumns - length) / 2;
    for (size_t i = 0; i < length; ++i) row[start + i].Char = static_cast<uint8_t>(notice[i]);
}

}  // namespace

void LinkPresentFrame(bool evenIfBehind) {
    if (!LinkUp) return;
    if (!notice.empty() && noticeEndUs >= 0 && LinkNowUs() >= noticeEndUs) notice.clear();
    if (!evenIfBehind && LinkBehind()) {
        // The terminal's model stays as it is: the next frame sent brings
        // the terminal up to date with everything skipped.
        LinkFrameOwed = true;
        return;
    }
    LinkFrameOwed = false;
    std::string out;
    TextColourMap look = IdentityColourMap();
    if (LinkIsCterm) {
        if (PaletteDirty || !sentPaletteKnown) AnsiPaletteUpdate(sentPalette, sentPaletteKnown, Palette, out);
    } else {
        // No palette to change: the colours are drawn as the palette makes
        // them look, in the sixteen the terminal has.
        look = FadedTextColours(Palette, FadeDepth::TextColours);
    }
    PaletteDirty = false;
    BuildFrame();
    AnsiUpdate(shown, frame, CursorColumn(), CursorRow(), look, out);
    DirtyRows = 0;
    LinkSend(out);
    LinkFlushSome();
}

void LinkShowNotice(std::string_view text, int64_t untilUs) {
    notice.assign(text);
    noticeEndUs = untilUs;
}

int64_t LinkNoticeEndUs() { return notice.empty() ? -1 : noticeEndUs; }

void LinkClearNotice() { notice.clear(); }

std::string LinkResetText() {
    std::string text = "\033[0m";
    if (LinkIsCterm) text += AnsiPaletteReset();
    return text;
}
