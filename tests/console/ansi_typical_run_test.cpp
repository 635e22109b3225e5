// The link's writer through the whole typical run: after every frame the
// program shows, a model terminal of each wrap rule, fed only the writer's
// bytes, shows what video memory holds, in the colours of the fade as it
// stands (drawn darker) or with CTerm's palette changes.
#include <gtest/gtest.h>

#include "ansi_model_terminal.h"
#include "ansi_typical_run.h"
#include "console/ansi/ansi_writer.h"
#include "console/colour_quantise.h"
#include "console/vga_palette.h"

namespace {

struct Watched {
    AnsiTerminalState Shown;
    ModelTerminal Terminal;
    DacEntry Sent[16];
    bool SentKnown = false;
};

}  // namespace

TEST(AnsiTypicalRun, EveryFrameReachesBothKindsOfTerminal) {
    for (bool darker : {true, false}) {
        Watched links[2];
        ModelReset(links[0].Terminal, WrapRule::AtOnce);
        ModelReset(links[1].Terminal, WrapRule::AtNextChar);
        links[1].Terminal.ClearHomes = false;
        int frames = 0, wrongFrames = 0, paletteChanges = 0;
        TypicalRunDriver driver;
        driver.OnPresent = [&] {
            ++frames;
            TextColourMap look = IdentityColourMap();
            if (darker && !IsDefaultTextPalette(Palette)) look = FadedTextColours(Palette, FadeDepth::TextColours);
            for (Watched& link : links) {
                std::string bytes;
                if (!darker) AnsiPaletteUpdateInUse(link.Sent, link.SentKnown, Palette, AnsiColoursInUse(VideoMemory), bytes);
                AnsiUpdate(link.Shown, VideoMemory, CursorColumn(), CursorRow(), look, bytes);
                ModelFeed(link.Terminal, bytes);
                const ModelTerminal& t = link.Terminal;
                bool right = t.Problems.empty() && t.Scrolls == 0 && !t.WrapPending && t.Column == CursorColumn() &&
                             t.Row == CursorRow();
                for (int r = 1; r <= ScreenRows && right; ++r)
                    for (int c = 1; c <= ScreenColumns && right; ++c)
                        right = AnsiSameLook(t.Cells[r - 1][c - 1], AnsiShownCell(VideoMemory[r - 1][c - 1], c, r, look));
                // On a CTerm, each colour on the screen is the program's.
                uint16_t used = AnsiColoursInUse(VideoMemory);
                for (int pc = 0; pc < 16 && right && !darker; ++pc) {
                    if (!(used & (1u << pc))) continue;
                    DacEntry e = Palette[TextColourDacIndex[pc]];
                    int want = (DacTo8Bit(e.Red) << 16) | (DacTo8Bit(e.Green) << 8) | DacTo8Bit(e.Blue);
                    right = ModelPaletteColour(t, AnsiColour(pc)) == want;
                }
                if (!right && wrongFrames++ == 0)
                    ADD_FAILURE() << (darker ? "darker" : "cterm") << " frame " << frames << " wrong\n" << ScreenDump();
            }
            paletteChanges = static_cast<int>(links[0].Terminal.Oscs.size());
        };
        std::string why;
        ASSERT_TRUE(RunTypicalRun(driver, why)) << why;
        EXPECT_GT(frames, 100);
        EXPECT_EQ(wrongFrames, 0);
        if (darker) {
            EXPECT_EQ(paletteChanges, 0) << "no palette codes for a terminal that is not a CTerm";
        } else {
            EXPECT_GT(paletteChanges, 4 * 10) << "each fade is palette changes";
            // The link's end on a CTerm: the terminal's own palette again.
            ModelFeed(links[0].Terminal, AnsiPaletteReset());
            for (int index = 0; index < 16; ++index) EXPECT_EQ(ModelPaletteColour(links[0].Terminal, index), -1);
            EXPECT_TRUE(links[0].Terminal.Problems.empty());
        }
    }
}
