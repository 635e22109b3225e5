// Showing video memory on the link: only what changed since the terminal
// last showed it, the palette as CTerm takes it (or the fade drawn in the
// sixteen colours elsewhere), the console's bottom line over the last row,
// and no frame while the link still carries the last ones.
#include <cstring>
#include <string>

#include "console/ansi/ansi_link_parts.h"
#include "console/alarms.h"
#include "console/ansi/ansi_writer.h"
#include "console/console.h"
#include "console/vga_palette.h"

bool LinkFrameOwed = false;

namespace {

AnsiTerminalState shown;
AnsiTerminalState next;
DacEntry sentPalette[16];
bool sentPaletteKnown = false;
int64_t lastFrameUs = 0;  // when the last frame went out

Cell frame[ScreenRows][ScreenColumns];

void BuildFrame() {
    std::memcpy(frame, VideoMemory, sizeof frame);
    std::string_view notice = BottomLineText();
    if (notice.empty()) return;
    Cell* row = frame[ScreenRows - 1];
    for (int c = 0; c < ScreenColumns; ++c) row[c] = {' ', BottomLineAttr};
    size_t length = notice.size() < ScreenColumns ? notice.size() : ScreenColumns;
    size_t start = (ScreenColumns - length) / 2;
    for (size_t i = 0; i < length; ++i) row[start + i].Char = static_cast<uint8_t>(notice[i]);
}

// Every text colour is black: the last frame of a fade, which the terminal
// shows whatever frames before it were dropped.
bool PaletteAllBlack() {
    for (uint8_t index : TextColourDacIndex) {
        const DacEntry& e = Palette[index];
        if (e.Red != 0 || e.Green != 0 || e.Blue != 0) return false;
    }
    return true;
}

// Some entry of a colour in `onScreen` (PC colour bits) comes out brighter
// than the terminal has it. A colour that nothing on the terminal's screen
// uses changes nothing there however it changes.
bool Brighter(const DacEntry (&now)[16], const DacEntry (&was)[16], uint16_t onScreen) {
    for (int i = 0; i < 16; ++i) {
        if (!(onScreen & (1u << i))) continue;
        if (now[i].Red > was[i].Red || now[i].Green > was[i].Green || now[i].Blue > was[i].Blue) return true;
    }
    return false;
}

}  // namespace

void StartLinkPresent() {
    lastFrameUs = 0;
    AnsiForget(shown);
    sentPaletteKnown = false;
    LinkFrameOwed = false;
}

void LinkForgetScreen() {
    AnsiForget(shown);
    sentPaletteKnown = false;
}

void LinkPresentFrame(bool evenIfBehind) {
    if (!LinkUp) return;
    if (LinkScreenTooSmall()) {
        // Never a 25-row screen drawn into fewer rows: it would scroll.
        LinkShowSizeNotice();
        LinkFrameOwed = false;
        return;
    }
    if (PaletteAllBlack()) evenIfBehind = true;
    if (!evenIfBehind && LinkBehind()) {
        // The terminal's model stays as it is: the next frame sent brings
        // the terminal up to date with everything skipped.
        LinkFrameOwed = true;
        return;
    }
    // The frame is made against copies of the link's models; they are kept
    // only if the frame goes out.
    std::string out;
    TextColourMap look = IdentityColourMap();
    DacEntry nextPalette[16];
    std::memcpy(nextPalette, sentPalette, sizeof nextPalette);
    bool nextPaletteKnown = sentPaletteKnown;
    BuildFrame();
    next = shown;
    next.CanScrollUp = LinkIsCterm;
    if (LinkIsCterm) {
        // Only the entries of the colours on the screen: one that is not
        // shown is brought up to date in the frame that first shows it,
        // before the cells that use it.
        std::string palette;
        AnsiPaletteUpdateInUse(nextPalette, nextPaletteKnown, Palette, AnsiColoursInUse(frame), palette);
        // Colours that come back (a fade's end) with a new screen: the
        // faded screen is cleared first, so that a terminal that draws
        // between the two never shows it at full brightness.
        if (sentPaletteKnown && shown.Known && Brighter(nextPalette, sentPalette, AnsiColoursInUse(shown.Cells))) {
            AnsiTerminalState probe = next;
            std::string cells;
            AnsiUpdate(probe, frame, CursorColumn(), CursorRow(), look, cells);
            if (!cells.empty()) AnsiClear(next, frame, look, out);
        }
        out += palette;
    } else {
        // No palette to change: the colours are drawn as the palette makes
        // them look, in the sixteen the terminal has.
        look = FadedTextColours(Palette, FadeDepth::TextColours);
    }
    size_t cellsAt = out.size();
    AnsiUpdate(next, frame, CursorColumn(), CursorRow(), look, out);
    // A step of a fade that changes only colours goes out only onto an
    // empty link: on a slow one the steps take no room from what follows.
    bool coloursOnly = !out.empty() && out.size() == cellsAt;
    if (!evenIfBehind && !out.empty() && !(coloursOnly ? LinkIdle() : LinkRoomFor(out.size()))) {
        LinkFrameOwed = true;
        return;
    }
    LinkFrameOwed = false;
    shown = next;
    std::memcpy(sentPalette, nextPalette, sizeof sentPalette);
    sentPaletteKnown = nextPaletteKnown;
    PaletteDirty = false;
    DirtyRows = 0;
    if (out.empty()) return;
    LinkSend(out);
    LinkMarkFrame(out.size());
    LinkAskSizeIfIdle(lastFrameUs);
    lastFrameUs = LinkNowUs();
    LinkFlushSome();
}

void LinkPutCursorBack() {
    if (!shown.Known) return;
    shown.CursorKnown = false;
    std::string out;
    TextColourMap look = LinkIsCterm ? IdentityColourMap() : FadedTextColours(Palette, FadeDepth::TextColours);
    AnsiUpdate(shown, frame, CursorColumn(), CursorRow(), look, out);
    LinkSend(out);
}

std::string LinkResetText() {
    std::string text = "\033[0m";
    if (LinkIsCterm) text += AnsiPaletteReset();
    return text;
}
