// The terminal console's screen writer on real terminfo entries: what it
// sends, fed to libvterm, must show exactly the screen it was given, with
// the cursor where it was asked, whatever came before; a letter typed in
// place is one byte.
#include <gtest/gtest.h>
#include <unistd.h>
#include <vterm.h>

// The terminfo entry's loader (term.h would make its capabilities' names macros).
extern "C" int setupterm(const char* term, int fd, int* error);

#include <string>

#include "console/terminal/terminal_writer.h"

namespace {

struct Model {
    VTerm* Vt = nullptr;
    VTermScreen* Screen = nullptr;
    Model(int columns, int rows) {
        Vt = vterm_new(rows, columns);
        vterm_set_utf8(Vt, 1);
        Screen = vterm_obtain_screen(Vt);
        vterm_screen_reset(Screen, 1);
    }
    ~Model() { vterm_free(Vt); }
    void Feed(const std::string& bytes) { vterm_input_write(Vt, bytes.data(), bytes.size()); }
    VTermScreenCell At(int column, int row) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(Screen, VTermPos{row - 1, column - 1}, &cell);
        return cell;
    }
    VTermPos Cursor() {
        VTermPos pos{};
        vterm_state_get_cursorpos(vterm_obtain_state(Vt), &pos);
        return pos;
    }
};

int ColourOf(const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
    return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -2;
}

// Where a shown cell differs from the wanted one; empty when it does not.
std::string Difference(Model& model, const TermScreen& screen, int column, int row) {
    VTermScreenCell got = model.At(column, row);
    const TermCell& want = screen[row - 1][column - 1];
    char32_t glyph = got.chars[0] == 0 ? U' ' : got.chars[0];
    int fg = ColourOf(got.fg, true), bg = ColourOf(got.bg, false);
    bool same = glyph == want.Glyph && got.attrs.bold == ((want.Look.Flags & LookBold) != 0) &&
                got.attrs.reverse == ((want.Look.Flags & LookReverse) != 0) && bg == want.Look.Bg &&
                (want.Glyph == U' ' && want.Look.Fg < 0 ? true : fg == want.Look.Fg);
    if (same) return "";
    return "column " + std::to_string(column) + ", row " + std::to_string(row) + ": shows " +
           std::to_string(static_cast<int>(glyph)) + " " + std::to_string(fg) + " on " + std::to_string(bg) +
           ", wanted " + std::to_string(static_cast<int>(want.Glyph)) + " " + std::to_string(want.Look.Fg) + " on " +
           std::to_string(want.Look.Bg);
}

TermCaps CapsFor(const char* term) {
    int error = 0;
    if (setupterm(term, STDOUT_FILENO, &error) != 0) return TermCaps{};
    TermCaps caps = CapsFromTerminfo(false);
    caps.Utf8 = true;
    return caps;
}

// A screen like the program's: a background, a box, a bar, a field.
void Base(TermScreen& screen, bool colours) {
    TermLook normal{colours ? int16_t{7} : int16_t{-1}, colours ? int16_t{0} : int16_t{-1}, 0};
    for (auto& row : screen)
        for (TermCell& cell : row) cell = TermCell{U' ', normal};
    TermLook box{colours ? int16_t{5} : int16_t{-1}, normal.Bg, 0};
    for (int column = 29; column <= 49; ++column) {
        screen[9][column - 1] = TermCell{U'─', box};
        screen[16][column - 1] = TermCell{U'─', box};
    }
    const std::u32string entries[] = {U" Apply to Vorn Net ", U"See Available Echos", U"       Quit        "};
    for (int e = 0; e < 3; ++e)
        for (size_t i = 0; i < entries[e].size(); ++i) screen[10 + e][29 + i] = TermCell{entries[e][i], normal};
}

void Bar(TermScreen& screen, int entry, bool colours) {
    for (int e = 0; e < 3; ++e)
        for (int column = 30; column <= 48; ++column) {
            TermLook& look = screen[10 + e][column - 1].Look;
            if (colours)
                look = e == entry ? TermLook{0, 7, 0} : TermLook{7, 0, 0};
            else
                look = e == entry ? TermLook{-1, -1, LookReverse} : TermLook{-1, -1, 0};
        }
}

class TerminalWriter : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminalWriter, ShowsEveryFrameExactlyAndATypedLetterIsOneByte) {
    TermCaps caps = CapsFor(GetParam());
    ASSERT_NE(caps.Move, nullptr) << "no terminfo entry for " << GetParam();
    bool colours = caps.Foreground != nullptr;
    TermWindow window;
    Model model(window.Columns, window.Rows);
    TermShown shown;
    static TermScreen screen;
    Base(screen, colours);
    std::string out;
    auto show = [&](uint32_t rows, int column, int row) {
        out.clear();
        TermUpdate(shown, caps, window, screen, rows, column, row, out);
        model.Feed(out);
        for (int r = 1; r <= ScreenRows; ++r)
            for (int c = 1; c <= ScreenColumns; ++c) {
                std::string difference = Difference(model, screen, c, r);
                if (!difference.empty()) return difference;
            }
        VTermPos cursor = model.Cursor();
        if (cursor.col != column - 1 || cursor.row != row - 1) return std::string("the cursor is elsewhere");
        return std::string();
    };
    constexpr uint32_t All = (1u << ScreenRows) - 1;
    ASSERT_EQ(show(All, 49, 11), "");
    // The bar down and up again, one entry at a time: the 38 cells of the
    // two rows it leaves and takes, each row reached by one short move
    // (at most 6 bytes) in one change of rendition (at most 9).
    for (int entry : {1, 2, 1, 0, 1}) {
        Bar(screen, entry, colours);
        ASSERT_EQ(show(All, 49, 11 + entry), "") << "bar to entry " << entry;
        EXPECT_LE(out.size(), 38u + 2 * 6 + 2 * 9 + 3) << "bar to entry " << entry << ": " << ::testing::PrintToString(out);
    }
    // The wrap-around, from the last entry to the first.
    Bar(screen, 2, colours);
    ASSERT_EQ(show(All, 49, 13), "");
    Bar(screen, 0, colours);
    ASSERT_EQ(show(All, 49, 11), "");
    // A field in its own colours, letters typed into it one at a time.
    TermLook field{colours ? int16_t{7} : int16_t{-1}, colours ? int16_t{4} : int16_t{-1},
                   colours ? uint8_t{0} : LookReverse};
    for (int column = 21; column <= 40; ++column) screen[19][column - 1] = TermCell{U'░', field};
    ASSERT_EQ(show(1u << 19, 21, 20), "");
    for (int i = 0; i < 10; ++i) {
        screen[19][20 + i] = TermCell{static_cast<char32_t>(U'A' + i), field};
        ASSERT_EQ(show(1u << 19, 22 + i, 20), "") << "letter " << i;
        if (i > 0) {
            EXPECT_EQ(out, std::string(1, static_cast<char>('A' + i))) << "letter " << i;
        }
    }
    // The rest of a row blanked, the cells in the bottom right corner, a
    // jump back up.
    for (int column = 5; column <= 80; ++column) screen[24][column - 1] = TermCell{U'x', field};
    ASSERT_EQ(show(1u << 24, 1, 1), "");
    for (int column = 5; column <= 80; ++column) screen[24][column - 1].Glyph = U' ';
    ASSERT_EQ(show(1u << 24, 80, 25), "");
    // Everything different: a new screen.
    for (auto& row : screen)
        for (TermCell& cell : row) cell = TermCell{U'▒', TermLook{colours ? int16_t{1} : int16_t{-1}, -1, LookBold}};
    ASSERT_EQ(show(All, 1, 1), "");
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalWriter,
                         ::testing::Values("xterm-256color", "xterm", "screen", "tmux-256color", "linux", "vt100"),
                         [](const ::testing::TestParamInfo<const char*>& term) {
                             std::string name = term.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// Beside a screen in a wider window the cells keep the terminal's own
// colours: a row's blank tail in a colour is written, not erased to the edge.
TEST(TerminalWriterWindow, EraseLeavesTheCellsBesideTheScreenAlone) {
    TermCaps caps = CapsFor("xterm-256color");
    ASSERT_NE(caps.Move, nullptr);
    TermWindow window{100, 30};
    Model model(window.Columns, window.Rows);
    TermShown shown;
    static TermScreen screen;
    for (auto& row : screen)
        for (TermCell& cell : row) cell = TermCell{U' ', TermLook{7, 4, 0}};
    std::string out;
    TermUpdate(shown, caps, window, screen, 0, 1, 1, out);
    model.Feed(out);
    for (int row = 1; row <= 30; ++row)
        for (int column = 81; column <= 100; ++column) {
            VTermScreenCell cell = model.At(column, row);
            ASSERT_EQ(ColourOf(cell.bg, false), -1) << "column " << column << ", row " << row;
        }
    EXPECT_EQ(Difference(model, screen, 80, 25), "");
}

TEST(TerminalWriterSgr, ConsecutiveSgrsJoin) {
    struct Case {
        const char* In;
        const char* Out;
    } cases[] = {
        {"\033[1m\033[34m", "\033[1;34m"},
        {"\033(B\033[m\033[37m\033[40m", "\033(B\033[0;37;40m"},
        {"\033[m\033[m", "\033[0;0m"},
        {"\033[39;49m", "\033[39;49m"},
        {"\033[1mA\033[2m", "\033[1mA\033[2m"},
        {"\033[?25h\033[1m", "\033[?25h\033[1m"},
        {"\033[38;5;17m\033[48;5;4m", "\033[38;5;17;48;5;4m"},
    };
    for (const Case& c : cases) EXPECT_EQ(JoinSgr(c.In), c.Out) << c.In;
}

}  // namespace
