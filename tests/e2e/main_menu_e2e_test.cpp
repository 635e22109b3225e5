// The program as a person sees it at an xterm: the main screen, the bar,
// and the ways out, with their exit status and the terminal left usable.
#include <gtest/gtest.h>

#include <string>

#include "vornapp_session.h"

namespace {

constexpr int Timeout = 20000;

const char* const Entries[6] = {
    " Apply to Vorn Net", "See Available Echos", " Sign Up for Echos",
    "  Look at Answers",  "    Save Answers",    "       Quit",
};

std::string Repeat(const std::string& glyph, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += glyph;
    return s;
}

// The entries under the bar: every cell of an entry black on light grey.
std::vector<int> BarEntries(const PtyTerminal& term) {
    std::vector<int> bars;
    for (int i = 0; i < 6; ++i) {
        bool bar = true;
        for (int c = 30; c <= 48; ++c) {
            PtyCell cell = term.CellAt(c, 11 + i);
            bar = bar && cell.Foreground == 0 && cell.Background == 7;
        }
        if (bar) bars.push_back(i + 1);
    }
    return bars;
}

void ExpectModesRestored(const PtyTerminal& term) {
    termios modes = term.Modes();
    EXPECT_NE(modes.c_lflag & ICANON, 0u) << "ICANON left off";
    EXPECT_NE(modes.c_lflag & ECHO, 0u) << "ECHO left off";
    EXPECT_NE(modes.c_lflag & ISIG, 0u) << "ISIG left off";
    EXPECT_NE(modes.c_iflag & ICRNL, 0u) << "ICRNL left off";
    EXPECT_NE(modes.c_oflag & OPOST, 0u) << "OPOST left off";
}

class MainMenuE2e : public ::testing::Test {
protected:
    void Start(int columns = 80, int rows = 25) {
        std::string why;
        ASSERT_TRUE(StartAtMainMenu(term, VornappOptions(columns, rows), Timeout, &why)) << why;
    }
    PtyTerminal term;
};

TEST_F(MainMenuE2e, ShowsTheBannerAndTheMenuBox) {
    Start();
    SCOPED_TRACE(DescribeScreen(term));
    // The banner: seven lines of blocks and blanks, then the rule, in one
    // colour that is neither black nor white.
    const std::string blocks = "█▄▌▐▀ ";
    int colour = -1;
    for (int r = 1; r <= 8; ++r) {
        for (int c = 1; c <= 79; ++c) {
            PtyCell cell = term.CellAt(c, r);
            if (r < 8) {
                EXPECT_NE(blocks.find(cell.Text), std::string::npos) << "column " << c << " row " << r;
            }
            if (cell.Char == U' ') continue;
            if (colour < 0) colour = cell.Foreground;
            EXPECT_EQ(cell.Foreground, colour) << "column " << c << " row " << r;
        }
        EXPECT_EQ(term.CellAt(80, r).Text, " ") << "row " << r;
    }
    EXPECT_GE(colour, 1);
    EXPECT_LE(colour, 14);
    EXPECT_EQ(term.Text(1, 8, 79), Repeat("─", 79));
    EXPECT_EQ(term.RowText(9), std::string(80, ' '));
    EXPECT_NE(term.Text(1, 1, 79).find("█"), std::string::npos);

    // The box, in magenta.
    EXPECT_EQ(term.Text(29, 10, 21), "┌" + Repeat("─", 19) + "┐");
    EXPECT_EQ(term.Text(29, 17, 21), "└" + Repeat("─", 19) + "┘");
    for (int r = 11; r <= 16; ++r) {
        EXPECT_EQ(term.Text(29, r, 1), "│") << "row " << r;
        EXPECT_EQ(term.Text(49, r, 1), "│") << "row " << r;
    }
    for (auto [c, r] : {std::pair{29, 10}, {49, 10}, {29, 17}, {49, 17}, {29, 13}, {49, 13}, {39, 10}, {39, 17}})
        EXPECT_EQ(term.CellAt(c, r).Foreground, 5) << "column " << c << " row " << r;

    // The entries, padded to the bar's width; the bar on the first.
    for (int i = 0; i < 6; ++i) {
        std::string text = Entries[i];
        text.resize(19, ' ');
        EXPECT_EQ(term.Text(30, 11 + i, 19), text);
    }
    EXPECT_EQ(BarEntries(term), std::vector<int>{1});
    PtyCell normal = term.CellAt(35, 16);
    EXPECT_EQ(normal.Foreground, 7);
    EXPECT_EQ(normal.Background, 0);
    // Nothing beside or below the box.
    EXPECT_EQ(term.Text(1, 12, 28), std::string(28, ' '));
    EXPECT_EQ(term.Text(50, 12, 31), std::string(31, ' '));
    for (int r = 18; r <= 25; ++r) EXPECT_EQ(term.RowText(r), std::string(80, ' ')) << "row " << r;
}

TEST_F(MainMenuE2e, KeysMoveTheBarAndWrapAround) {
    Start();
    struct Step {
        PtyKey Key;
        int Entry;  // under the bar afterwards
    } steps[] = {
        {PtyKey::Up, 6},    {PtyKey::Down, 1}, {PtyKey::Down, 2}, {PtyKey::Right, 3}, {PtyKey::Left, 2},
        {PtyKey::End, 6},   {PtyKey::Right, 1}, {PtyKey::Left, 6}, {PtyKey::Home, 1}, {PtyKey::Home, 1},
        {PtyKey::Down, 2},  {PtyKey::End, 6},  {PtyKey::End, 6},  {PtyKey::Up, 5},
    };
    for (const Step& s : steps) {
        term.SendKey(s.Key);
        bool moved = term.WaitUntil([&] { return BarEntries(term) == std::vector<int>{s.Entry}; }, Timeout);
        ASSERT_TRUE(moved) << "expected the bar on entry " << s.Entry << "\n" << DescribeScreen(term);
    }
    // Keys that mean nothing here leave the bar where it was: the next Down
    // goes from entry 5 to 6. Keys are taken in order, so once the bar is
    // on 6 every key before the Down has been dealt with.
    term.Send("x7 ");
    for (PtyKey k : {PtyKey::Tab, PtyKey::Backspace, PtyKey::PageUp, PtyKey::PageDown, PtyKey::F1}) term.SendKey(k);
    term.SendKey(PtyKey::Down);
    ASSERT_TRUE(term.WaitUntil([&] { return BarEntries(term) == std::vector<int>{6}; }, Timeout))
        << DescribeScreen(term);
    EXPECT_TRUE(term.Running());
    // The entries keep their texts while the bar moves over them.
    for (int i = 0; i < 6; ++i) {
        std::string text = Entries[i];
        text.resize(19, ' ');
        EXPECT_EQ(term.Text(30, 11 + i, 19), text);
    }
}

TEST_F(MainMenuE2e, EscapeEndsWithNoChoiceAndRestoresTheTerminal) {
    Start();
    term.SendKey(PtyKey::Down);  // Escape cancels from any entry
    ASSERT_TRUE(term.WaitUntil([&] { return BarEntries(term) == std::vector<int>{2}; }, Timeout));
    term.SendKey(PtyKey::Escape);
    ExitResult end = term.WaitForExit(Timeout);
    ASSERT_TRUE(end.Exited) << "timed out " << end.TimedOut << ", signal " << end.Signal << "\n" << DescribeScreen(term);
    EXPECT_EQ(end.Code, 0);
    SCOPED_TRACE(DescribeScreen(term));
    EXPECT_EQ(term.RowText(24), "No Choice Was Made" + std::string(62, ' '));
    PtyCell message = term.CellAt(1, 24);
    EXPECT_EQ(message.Foreground, 7);
    EXPECT_EQ(message.Background, 0);
    // The last screen stays: banner, box and entries, none under the bar.
    EXPECT_EQ(term.Text(1, 8, 79), Repeat("─", 79));
    EXPECT_EQ(term.Text(29, 10, 1), "┌");
    EXPECT_EQ(term.Text(30, 16, 11), "       Quit");
    EXPECT_TRUE(BarEntries(term).empty());
    EXPECT_EQ(term.CursorColumn(), 1);
    EXPECT_EQ(term.CursorRow(), 25);
    ExpectModesRestored(term);
}

TEST_F(MainMenuE2e, QuitEndsAfterTheQuitScreen) {
    Start();
    term.SendKey(PtyKey::End);
    ASSERT_TRUE(term.WaitUntil([&] { return BarEntries(term) == std::vector<int>{6}; }, Timeout));
    term.SendKey(PtyKey::Enter);
    ExitResult end = term.WaitForExit(Timeout);
    ASSERT_TRUE(end.Exited) << "timed out " << end.TimedOut << ", signal " << end.Signal << "\n" << DescribeScreen(term);
    EXPECT_EQ(end.Code, 0);
    SCOPED_TRACE(DescribeScreen(term));
    EXPECT_FALSE(term.ScreenContains("No Choice Was Made"));
    EXPECT_FALSE(term.ScreenContains("┌───"));  // the menu's box is gone
    // The quit screen: its banner in red from row 1, the advertisement in
    // yellow on rows 19-21, rows 17 and 18 blank.
    EXPECT_EQ(term.RowText(17), std::string(80, ' '));
    EXPECT_EQ(term.RowText(18), std::string(80, ' '));
    for (int r = 19; r <= 21; ++r) {
        std::string row = term.RowText(r);
        size_t first = row.find_first_not_of(' ');
        ASSERT_NE(first, std::string::npos) << "row " << r;
        EXPECT_EQ(term.CellAt(static_cast<int>(first) + 1, r).Foreground, 14) << "row " << r;
    }
    int drawn = 0;
    for (int r = 1; r <= 16; ++r) {
        for (int c = 1; c <= 80; ++c) {
            PtyCell cell = term.CellAt(c, r);
            if (cell.Char == U' ') continue;
            ++drawn;
            EXPECT_EQ(cell.Foreground, 4) << "column " << c << " row " << r;
        }
    }
    EXPECT_GT(drawn, 0);
    ExpectModesRestored(term);
}

TEST_F(MainMenuE2e, CtrlCStopsWithCaretCAndStatus255) {
    Start();
    term.Send("\x03");
    ExitResult end = term.WaitForExit(Timeout);
    ASSERT_TRUE(end.Exited) << "timed out " << end.TimedOut << ", signal " << end.Signal << "\n" << DescribeScreen(term);
    EXPECT_EQ(end.Code, 255);
    EXPECT_TRUE(term.ScreenContains("^C")) << DescribeScreen(term);
    ExpectModesRestored(term);
}

TEST_F(MainMenuE2e, LargerTerminalShowsTheScreenTopLeft) {
    Start(100, 30);
    SCOPED_TRACE(DescribeScreen(term));
    EXPECT_EQ(term.Text(1, 8, 79), Repeat("─", 79));
    EXPECT_EQ(term.Text(29, 10, 1), "┌");
    EXPECT_EQ(term.Text(49, 17, 1), "┘");
    for (int r = 1; r <= 30; ++r) EXPECT_EQ(term.Text(81, r, 20), std::string(20, ' ')) << "row " << r;
    for (int r = 26; r <= 30; ++r) EXPECT_EQ(term.RowText(r), std::string(100, ' ')) << "row " << r;
    term.SendKey(PtyKey::Escape);
    ExitResult end = term.WaitForExit(Timeout);
    EXPECT_TRUE(end.Exited);
    EXPECT_EQ(end.Code, 0);
    EXPECT_EQ(term.Text(1, 24, 18), "No Choice Was Made");
}

TEST(MainMenuSmallTerminal, ShowsANoticeUntilTheTerminalIsLargeEnough) {
    PtyTerminal term;
    ASSERT_TRUE(term.Start(VornappOptions(80, 24)));
    // Something is said, it names the size needed, and it is not the
    // program's screen squeezed in.
    ASSERT_TRUE(term.WaitUntil(
        [&] {
            std::string notice = term.ScreenText();
            return notice.find("80") != std::string::npos && notice.find("25") != std::string::npos;
        },
        Timeout))
        << "the notice should name the size needed:\n" << DescribeScreen(term);
    EXPECT_FALSE(MainMenuShown(term)) << DescribeScreen(term);
    EXPECT_TRUE(term.Running());

    term.Resize(80, 25);
    std::string why;
    ASSERT_TRUE(ReachMainMenu(term, Timeout, &why)) << why;
    term.SendKey(PtyKey::Escape);
    ExitResult end = term.WaitForExit(Timeout);
    EXPECT_TRUE(end.Exited);
    EXPECT_EQ(end.Code, 0);
    ExpectModesRestored(term);
}

}  // namespace
