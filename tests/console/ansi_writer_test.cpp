// The ANSI-BBS link's screen writer: its bytes, applied by a model of a code
// page 437 terminal under both wrap rules, give back video memory; and they
// are few.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "ansi_model_terminal.h"
#include "console/ansi/ansi_writer.h"
#include "console/vga_palette.h"

namespace {

using Screen = Cell[ScreenRows][ScreenColumns];

void Fill(Screen& screen, uint8_t character, uint8_t attr) {
    for (auto& row : screen)
        for (Cell& cell : row) cell = Cell{character, attr};
}

void Put(Screen& screen, int column, int row, std::string_view text, uint8_t attr) {
    for (char c : text) {
        if (column > ScreenColumns) break;
        screen[row - 1][column - 1] = Cell{static_cast<uint8_t>(c), attr};
        ++column;
    }
}

std::string Escaped(std::string_view bytes) {
    std::string text;
    for (char c : bytes) {
        auto b = static_cast<uint8_t>(c);
        if (b == 0x1B) {
            text += "\\e";
        } else if (b < 0x20 || b >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            text += hex;
        } else {
            text += c;
        }
    }
    return text;
}

// One writer and one model terminal for each kind: wrapping at once with a
// clear that homes, and wrapping at the next character with one that does not.
class AnsiWriterTest : public ::testing::Test {
protected:
    struct Link {
        AnsiTerminalState Shown;
        ModelTerminal Terminal;
    };
    Link Links[2];
    Screen Video;
    TextColourMap Look = IdentityColourMap();

    void SetUp() override {
        ModelReset(Links[0].Terminal, WrapRule::AtOnce);
        ModelReset(Links[1].Terminal, WrapRule::AtNextChar);
        Links[1].Terminal.ClearHomes = false;
        Fill(Video, ' ', 0x07);
    }

    // Sends the change to both terminals, checks that each shows video
    // memory with the cursor where it should be, and returns the bytes sent
    // (the same for both: the writer does not know which it talks to).
    std::string Show(int cursorColumn, int cursorRow) {
        std::string sent[2];
        for (int k = 0; k < 2; ++k) {
            Link& link = Links[k];
            AnsiUpdate(link.Shown, Video, cursorColumn, cursorRow, Look, sent[k]);
            ModelFeed(link.Terminal, sent[k]);
            ExpectShows(link.Terminal, cursorColumn, cursorRow, k == 0 ? "wrap at once" : "wrap at next char");
        }
        EXPECT_EQ(sent[0], sent[1]);
        return sent[0];
    }

    void ExpectShows(const ModelTerminal& t, int cursorColumn, int cursorRow, const char* kind) {
        EXPECT_TRUE(t.Problems.empty()) << kind << ": " << (t.Problems.empty() ? "" : t.Problems.front());
        EXPECT_EQ(t.Scrolls, 0) << kind;
        EXPECT_FALSE(t.WrapPending) << kind;
        EXPECT_EQ(t.Column, cursorColumn) << kind;
        EXPECT_EQ(t.Row, cursorRow) << kind;
        int wrong = 0;
        for (int row = 1; row <= ScreenRows; ++row)
            for (int column = 1; column <= ScreenColumns; ++column) {
                Cell want = AnsiShownCell(Video[row - 1][column - 1], column, row, Look);
                const Cell& is = t.Cells[row - 1][column - 1];
                if (!AnsiSameLook(is, want) && wrong++ < 5)
                    ADD_FAILURE() << kind << ": cell (" << column << "," << row << ") shows " << int(is.Char) << "/"
                                  << std::hex << int(is.Attr) << " for " << std::dec << int(want.Char) << "/"
                                  << std::hex << int(want.Attr);
            }
        EXPECT_EQ(wrong, 0) << kind;
    }
};

// A screen like the program's form: a blue background, a double box, a
// title in yellow, labels in cyan and fields in black on light grey.
void FormScreen(Screen& video) {
    Fill(video, ' ', 0x17);
    Put(video, 1, 1, std::string(80, ' '), 0x70);
    Put(video, 30, 1, "Hub Application Form", 0x7E);
    video[2][1] = Cell{0xC9, 0x1F};
    for (int c = 3; c < 79; ++c) video[2][c - 1] = Cell{0xCD, 0x1F};
    video[2][78] = Cell{0xBB, 0x1F};
    for (int r = 4; r < 22; ++r) {
        video[r - 1][1] = Cell{0xBA, 0x1F};
        video[r - 1][78] = Cell{0xBA, 0x1F};
    }
    for (int r = 5; r < 20; r += 2) {
        Put(video, 5, r, "Field label:", 0x13);
        Put(video, 20, r, std::string(30, ' '), 0x70);
    }
    Put(video, 1, 25, " F1 Help  Esc Quit" + std::string(62, ' '), 0x30);
}

}  // namespace

TEST_F(AnsiWriterTest, FullRedrawGivesTheScreenUnderBothWrapRules) {
    FormScreen(Video);
    std::string bytes = Show(20, 5);
    EXPECT_EQ(bytes.find("\xe2"), std::string::npos) << "no UTF-8";
    EXPECT_LT(bytes.size(), 1400u) << Escaped(bytes);
    // Nothing changed: nothing sent.
    EXPECT_EQ(Show(20, 5), "");
}

TEST_F(AnsiWriterTest, ATypedLetterIsOneByte) {
    FormScreen(Video);
    Show(20, 5);
    Put(Video, 20, 5, "A", 0x70);
    Show(21, 5);  // the first may need the field's colours
    for (int i = 0; i < 10; ++i) {
        Put(Video, 21 + i, 5, std::string(1, static_cast<char>('b' + i)), 0x70);
        EXPECT_EQ(Show(22 + i, 5), std::string(1, static_cast<char>('b' + i)));
    }
    // Backspace over the last letter: the blank and a move back.
    Put(Video, 30, 5, " ", 0x70);
    EXPECT_LE(Show(30, 5).size(), 4u);
}

TEST_F(AnsiWriterTest, ABarMoveIsShort) {
    // The main menu: items of 19 cells, the bar in white on red.
    Fill(Video, ' ', 0x17);
    const char* items[] = {" Fill in the form  ", " Echo sign-up      ", " Review            ", " Quit              "};
    for (int i = 0; i < 4; ++i) Put(Video, 31, 10 + i, items[i], i == 0 ? 0x4F : 0x1E);
    Show(31, 10);
    Put(Video, 31, 10, items[0], 0x1E);
    Put(Video, 31, 11, items[1], 0x4F);
    std::string bytes = Show(31, 11);
    EXPECT_LT(bytes.size(), 80u) << Escaped(bytes);
    // And back up.
    Put(Video, 31, 10, items[0], 0x4F);
    Put(Video, 31, 11, items[1], 0x1E);
    EXPECT_LT(Show(31, 10).size(), 80u);
}

TEST_F(AnsiWriterTest, AScrolledScreenIsRedrawnWithoutScrollingTheTerminal) {
    for (int r = 1; r <= ScreenRows; ++r) Put(Video, 1, r, "Line " + std::to_string(r) + std::string(70, '.'), 0x1F);
    Show(1, 25);
    for (int r = 1; r < ScreenRows; ++r) std::memcpy(Video[r - 1], Video[r], sizeof Video[r]);
    Put(Video, 1, 25, std::string(80, ' '), 0x1F);
    Show(28, 25);
}

TEST_F(AnsiWriterTest, TheLastCellIsErasedInItsColourNeverWritten) {
    // Row 25 full of text, the last cell a glyph: it shows as a blank on its
    // background, and nothing scrolls.
    Put(Video, 1, 25, std::string(80, '#'), 0x4E);
    Show(1, 1);
    EXPECT_EQ(Links[0].Terminal.Cells[24][79].Char, ' ');
    EXPECT_EQ(Links[0].Terminal.Cells[24][79].Attr >> 4, 4);
    // Only its background changes.
    Video[24][79] = Cell{'#', 0x2E};
    std::string bytes = Show(1, 1);
    EXPECT_NE(bytes.find("\033[K"), std::string::npos) << Escaped(bytes);
    EXPECT_EQ(Links[0].Terminal.Cells[24][79].Attr >> 4, 2);
    // The cursor may stand there.
    Show(80, 25);
    Video[24][78] = Cell{'x', 0x07};
    Show(80, 25);
}

TEST_F(AnsiWriterTest, ColumnEightyIsWrittenOnEveryOtherRow) {
    for (int r = 1; r < ScreenRows; ++r) Video[r - 1][79] = Cell{static_cast<uint8_t>('A' + r), 0x0C};
    Show(1, 1);
    // A change right after column 80, on the next row.
    Video[4][0] = Cell{'z', 0x0C};
    Video[3][79] = Cell{'y', 0x0C};
    Show(2, 5);
}

TEST_F(AnsiWriterTest, BrightAndDarkColoursEveryWay) {
    // Every attribute (blink bit included, which is not shown) next to every
    // other, so that each SGR change, bold off included, is taken.
    for (int a = 0; a < 256; ++a) Video[a / 80][a % 80] = Cell{static_cast<uint8_t>('A' + a % 26), static_cast<uint8_t>(a)};
    for (int a = 0; a < 256; ++a)
        Video[5 + a / 80][a % 80] = Cell{'x', static_cast<uint8_t>((a * 37) & 0xFF)};
    Show(1, 1);
}

TEST_F(AnsiWriterTest, ControlGlyphsAreSentAsLookAlikes) {
    for (int b = 0; b < 32; ++b) Video[0][b] = Cell{static_cast<uint8_t>(b), 0x07};
    Video[0][32] = Cell{0x7F, 0x07};
    Video[0][33] = Cell{0xFF, 0x07};
    Show(40, 1);  // the model flags every control that reaches it
    EXPECT_EQ(Links[0].Terminal.Cells[0][0x10].Char, 0x10) << "other glyphs below 32 are sent as they are";
}

TEST_F(AnsiWriterTest, FadedColoursAreDrawnThroughTheMap) {
    FormScreen(Video);
    Show(20, 5);
    DacEntry palette[256];
    for (int i = 0; i < 256; ++i) {
        DacEntry e = DefaultDacEntry(i);
        palette[i] = {static_cast<uint8_t>(e.Red / 2), static_cast<uint8_t>(e.Green / 2), static_cast<uint8_t>(e.Blue / 2)};
    }
    Look = FadedTextColours(palette, FadeDepth::TextColours);
    Show(20, 5);
    for (auto& entry : palette) entry = {0, 0, 0};
    Look = FadedTextColours(palette, FadeDepth::TextColours);
    std::string black = Show(20, 5);
    EXPECT_TRUE(AnsiSameLook(Links[0].Terminal.Cells[0][0], Cell{' ', 0x00})) << "all black at the end";
    EXPECT_LT(black.size(), 40u) << "black is a clear: " << Escaped(black);
    Look = IdentityColourMap();
    Show(20, 5);
}

TEST_F(AnsiWriterTest, AForgottenTerminalIsRedrawnWhole) {
    FormScreen(Video);
    Show(20, 5);
    for (Link& link : Links) {
        AnsiForget(link.Shown);
        Fill(link.Terminal.Cells, 'Z', 0x42);  // whatever the terminal holds
        link.Terminal.Column = 77;
        link.Terminal.Fg = 3;
    }
    std::string bytes = Show(20, 5);
    EXPECT_EQ(bytes.rfind("\033[0", 0), 0u) << "starts from a known rendition: " << Escaped(bytes);
}

TEST_F(AnsiWriterTest, RandomChangesAlwaysComeOutRight) {
    std::mt19937 random(1234);
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const uint8_t attrs[] = {0x07, 0x17, 0x1F, 0x70, 0x4E, 0x0F, 0x30, 0x8C, 0x1E, 0x08};
    for (int round = 0; round < 300 && !HasFailure(); ++round) {
        int kind = pick(5);
        if (kind == 0) {
            Video[pick(25)][pick(80)] = Cell{static_cast<uint8_t>(pick(256)), static_cast<uint8_t>(pick(256))};
        } else if (kind == 1) {
            int row = 1 + pick(25), column = 1 + pick(80);
            Put(Video, column, row, std::string(static_cast<size_t>(1 + pick(30)), static_cast<char>('a' + pick(26))),
                attrs[pick(10)]);
        } else if (kind == 2) {
            Fill(Video, pick(3) ? ' ' : static_cast<uint8_t>(0xB0 + pick(3)), attrs[pick(10)]);
        } else if (kind == 3) {
            int row = 1 + pick(25);
            Put(Video, 1, row, std::string(80, ' '), attrs[pick(10)]);
            Put(Video, 1 + pick(80), row, "x", attrs[pick(10)]);
        } else {
            for (int r = 1; r < ScreenRows; ++r) std::memcpy(Video[r - 1], Video[r], sizeof Video[r]);
        }
        Show(1 + pick(80), 1 + pick(25));
    }
}

TEST(AnsiPalette, SixteenColoursFirstThenOnlyWhatChanged) {
    DacEntry palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = DefaultDacEntry(i);
    DacEntry sent[16];
    bool known = false;
    std::string out;
    AnsiPaletteUpdate(sent, known, palette, out);
    EXPECT_TRUE(known);
    EXPECT_EQ(out,
              "\033]4;0;rgb:00/00/00;1;rgb:aa/00/00;2;rgb:00/aa/00;3;rgb:aa/55/00;4;rgb:00/00/aa;5;rgb:aa/00/aa;"
              "6;rgb:00/aa/aa;7;rgb:aa/aa/aa;8;rgb:55/55/55;9;rgb:ff/55/55;10;rgb:55/ff/55;11;rgb:ff/ff/55;"
              "12;rgb:55/55/ff;13;rgb:ff/55/ff;14;rgb:55/ff/ff;15;rgb:ff/ff/ff\033\\");
    out.clear();
    AnsiPaletteUpdate(sent, known, palette, out);
    EXPECT_EQ(out, "");
    // PC colour 1 (blue) is the terminal's colour 4; PC 14 (yellow) its 11.
    palette[TextColourDacIndex[1]] = {0, 0, 21};
    palette[TextColourDacIndex[14]] = {31, 31, 10};
    AnsiPaletteUpdate(sent, known, palette, out);
    EXPECT_EQ(out, "\033]4;4;rgb:00/00/55;11;rgb:7d/7d/28\033\\");
    EXPECT_EQ(AnsiPaletteReset(), "\033]104\033\\");
}

TEST(AnsiPalette, OnlyTheColoursOnTheScreenFollowAFade) {
    Cell video[ScreenRows][ScreenColumns];
    for (auto& row : video)
        for (Cell& cell : row) cell = Cell{' ', 0x1E};  // yellow on blue, all blank
    video[3][3] = Cell{'x', 0x1E};
    video[3][4] = Cell{'y', 0x11};  // blue on blue: nothing shows
    EXPECT_EQ(AnsiColoursInUse(video), (1u << 1) | (1u << 14));

    DacEntry palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = DefaultDacEntry(i);
    DacEntry sent[16];
    bool known = false;
    std::string out;
    AnsiPaletteUpdateInUse(sent, known, palette, AnsiColoursInUse(video), out);
    EXPECT_EQ(std::count(out.begin(), out.end(), ':'), 16) << "all sixteen the first time";
    for (auto& entry : palette) entry = {0, 0, 0};
    out.clear();
    AnsiPaletteUpdateInUse(sent, known, palette, AnsiColoursInUse(video), out);
    EXPECT_EQ(out, "\033]4;4;rgb:00/00/00;11;rgb:00/00/00\033\\");
    // Red comes on the screen later: it follows then.
    video[0][0] = Cell{'r', 0x14};
    out.clear();
    AnsiPaletteUpdateInUse(sent, known, palette, AnsiColoursInUse(video), out);
    EXPECT_EQ(out, "\033]4;1;rgb:00/00/00\033\\");
}

// A CTerm moves its screen up on SU: a screen that scrolled (a form's last
// answer, say) is that and the new lines, far fewer bytes than a redraw;
// a terminal that cannot is sent the redraw.
TEST_F(AnsiWriterTest, AScreenThatMovedUpIsScrolledOnACterm) {
    for (Link& link : Links) {
        link.Shown.CanScrollUp = true;
        link.Terminal.ScrollUpCommand = true;
    }
    FormScreen(Video);
    Show(20, 5);
    AnsiTerminalState plain = Links[0].Shown;
    plain.CanScrollUp = false;
    for (int lines : {1, 2}) {
        for (int row = 0; row + lines < ScreenRows; ++row) std::memcpy(Video[row], Video[row + lines], sizeof Video[row]);
        for (int row = ScreenRows - lines; row < ScreenRows; ++row) {
            for (Cell& cell : Video[row]) cell = Cell{' ', 0x17};
            Put(Video, 3, row + 1, "a new line", 0x1E);
        }
        std::string redraw;
        AnsiUpdate(plain, Video, 20, 5, Look, redraw);
        std::string scrolled = Show(20, 5);
        EXPECT_NE(scrolled.find(lines == 1 ? "\033[S" : "\033[2S"), std::string::npos) << Escaped(scrolled);
        EXPECT_LT(scrolled.size() * 4, redraw.size()) << Escaped(scrolled);
    }
}
