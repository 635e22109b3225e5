// The main menu on the kinds of terminal a sysop may have: other terminal
// types, a locale without UTF-8, and a window that changes size while the
// menu waits.
#include <gtest/gtest.h>

#include <string>

#include "vornapp_session.h"

namespace {

constexpr int Timeout = 20000;

bool BoxAndEntriesShown(const PtyTerminal& term) {
    return term.Text(30, 11, 18) == " Apply to Vorn Net" && term.Text(30, 16, 11) == "       Quit" &&
           term.Text(49, 13, 1) != " " && term.Text(29, 17, 1) != " ";
}

void EndWithEscape(PtyTerminal& term) {
    term.SendKey(PtyKey::Escape);
    ExitResult end = term.WaitForExit(Timeout);
    ASSERT_TRUE(end.Exited) << "timed out " << end.TimedOut << ", signal " << end.Signal << "\n"
                            << DescribeScreen(term);
    EXPECT_EQ(end.Code, 0);
    EXPECT_EQ(term.Text(1, 24, 18), "No Choice Was Made") << DescribeScreen(term);
    termios modes = term.Modes();
    EXPECT_EQ(modes.c_lflag & (ICANON | ECHO | ISIG), tcflag_t{ICANON | ECHO | ISIG});
}

class TerminalType : public ::testing::TestWithParam<const char*> {};

// The colours come out the same whether the terminal has 256, 16 or 8
// colours (bright ones as bold there), and the keys work with each type's
// own key sequences.
TEST_P(TerminalType, ShowsTheMainMenuInItsColours) {
    PtyTerminal term;
    PtyOptions options = VornappOptions();
    options.Term = GetParam();
    std::string why;
    ASSERT_TRUE(StartAtMainMenu(term, options, Timeout, &why)) << why;  // the bar black on light grey
    SCOPED_TRACE(DescribeScreen(term));
    EXPECT_EQ(term.CellAt(29, 10).Foreground, 5);
    EXPECT_EQ(term.CellAt(49, 17).Foreground, 5);
    EXPECT_EQ(term.CellAt(35, 12).Foreground, 7);
    EXPECT_EQ(term.CellAt(35, 12).Background, 0);
    int banner = term.CellAt(1, 8).Foreground;
    EXPECT_GE(banner, 1);
    EXPECT_LE(banner, 14);
    term.SendKey(PtyKey::End);
    EXPECT_TRUE(term.WaitUntil([&] { return MenuBarEntry(term) == 6; }, Timeout));
    term.SendKey(PtyKey::Down);
    EXPECT_TRUE(term.WaitUntil([&] { return MenuBarEntry(term) == 1; }, Timeout));
    EndWithEscape(term);
}

INSTANTIATE_TEST_SUITE_P(Types, TerminalType,
                         ::testing::Values("xterm-256color", "xterm", "rxvt-unicode-256color", "screen", "tmux-256color",
                                           "linux"),
                         [](const ::testing::TestParamInfo<const char*>& type) {
                             std::string name = type.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// Without UTF-8 the program must not send UTF-8: box lines come from the
// terminal's line-drawing set (or plain ASCII), everything else is ASCII.
TEST(PlainLocale, SendsNoBytesOutsideAscii) {
    PtyTerminal term;
    PtyOptions options = VornappOptions();
    options.Locale = "C";
    std::string why;
    ASSERT_TRUE(term.Start(options)) << term.Error();
    ASSERT_TRUE(term.WaitUntil([&] { return IntroPromptShown(term) || BoxAndEntriesShown(term); }, Timeout))
        << DescribeScreen(term);
    if (IntroPromptShown(term)) term.SendKey(PtyKey::Enter);
    // The menu waits for a key: its bar on the first entry, the cursor after it.
    ASSERT_TRUE(term.WaitUntil(
        [&] {
            return BoxAndEntriesShown(term) && MenuBarEntry(term) == 1 && term.CursorColumn() == 49 &&
                   term.CursorRow() == 11;
        },
        Timeout))
        << DescribeScreen(term);
    SCOPED_TRACE(DescribeScreen(term));
    const std::string& out = term.Output();
    size_t high = 0;
    while (high < out.size() && static_cast<unsigned char>(out[high]) < 0x80) ++high;
    if (high == out.size()) high = std::string::npos;
    EXPECT_EQ(high, std::string::npos) << "a byte above 127 at offset " << high;
    std::string corner = term.Text(29, 10, 1);
    EXPECT_TRUE(corner == "┌" || corner == "+") << corner;
    std::string rule = term.Text(1, 8, 1);
    EXPECT_TRUE(rule == "─" || rule == "-") << rule;
    EndWithEscape(term);
}

class ResizeE2e : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(StartAtMainMenu(term, VornappOptions(), Timeout, &why)) << why;
        term.SendKey(PtyKey::Down);
        term.SendKey(PtyKey::Down);
        ASSERT_TRUE(term.WaitUntil([&] { return MenuBarEntry(term) == 3; }, Timeout));
    }
    PtyTerminal term;
};

// The menu keeps its state through a window too small for it: the notice
// while it is small, then the same screen, the bar where it was.
TEST_F(ResizeE2e, TooSmallThenBackKeepsTheMenu) {
    term.Resize(80, 24);
    ASSERT_TRUE(term.WaitUntil([&] { return !BoxAndEntriesShown(term); }, Timeout)) << DescribeScreen(term);
    ASSERT_TRUE(term.WaitForText("80 columns and 25 rows.", Timeout)) << DescribeScreen(term);
    EXPECT_TRUE(term.Running());
    term.Resize(80, 25);
    ASSERT_TRUE(term.WaitUntil([&] { return BoxAndEntriesShown(term) && MenuBarEntry(term) == 3; }, Timeout))
        << DescribeScreen(term);
    EXPECT_EQ(term.Text(29, 10, 1), "┌");
    EXPECT_EQ(term.Text(1, 8, 3), "───");
    term.SendKey(PtyKey::Down);
    EXPECT_TRUE(term.WaitUntil([&] { return MenuBarEntry(term) == 4; }, Timeout)) << DescribeScreen(term);
    EndWithEscape(term);
}

// The program redraws after a resize before it reads the keys typed after
// it: once the bar has moved on from where it was, the redraw has arrived.
TEST_F(ResizeE2e, LargerWindowKeepsTheScreenTopLeft) {
    term.Resize(120, 40);
    term.SendKey(PtyKey::Up);
    ASSERT_TRUE(term.WaitUntil([&] { return MenuBarEntry(term) == 2; }, Timeout)) << DescribeScreen(term);
    SCOPED_TRACE(DescribeScreen(term));
    EXPECT_TRUE(BoxAndEntriesShown(term));
    EXPECT_EQ(term.Text(1, 8, 3), "───");
    for (int r = 26; r <= 40; ++r) EXPECT_EQ(term.RowText(r), std::string(120, ' ')) << "row " << r;
    EndWithEscape(term);
}

}  // namespace
