// What a terminal is sent for the keys a sysop presses most: a letter typed
// into a field where the cursor already stands is that letter's byte and
// nothing else, and a move of the main menu's bar is the cells that change,
// reached by short moves, a few dozen bytes (at most 63 a move on average,
// as through the door).
#include <gtest/gtest.h>

#include <string>

#include "vornapp_session.h"

namespace {

constexpr int Timeout = 20000;

class TerminalBytes : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminalBytes, ALetterIsItsOneByteAndABarMoveAFewDozen) {
    PtyTerminal term;
    PtyOptions options = VornappOptions();
    options.Term = GetParam();
    std::string why;
    ASSERT_TRUE(StartAtMainMenu(term, options, Timeout, &why)) << why;

    // The bar down to the last entry, each move whole on screen (the cursor
    // is placed last) before the next key.
    const size_t movesStart = term.Output().size();
    for (int entry = 2; entry <= 6; ++entry) {
        term.SendKey(PtyKey::Down);
        ASSERT_TRUE(term.WaitUntil(
            [&] { return MenuBarEntry(term) == entry && term.CursorRow() == 10 + entry && term.CursorColumn() == 49; },
            Timeout))
            << "entry " << entry << "\n"
            << DescribeScreen(term);
    }
    const std::string moves = term.Output().substr(movesStart);
    EXPECT_LE(moves.size(), 5u * 63) << ::testing::PrintToString(moves);
    // The wrap-around, from the last entry to the first.
    const size_t wrapStart = term.Output().size();
    term.SendKey(PtyKey::Down);
    ASSERT_TRUE(term.WaitUntil([&] { return MainMenuWaiting(term); }, Timeout)) << DescribeScreen(term);
    const std::string wrap = term.Output().substr(wrapStart);
    EXPECT_LE(wrap.size(), 66u) << ::testing::PrintToString(wrap);

    // The form: its first field takes the first letter once its flash is
    // over; each letter after it is sent alone.
    term.SendKey(PtyKey::Enter);
    ASSERT_TRUE(term.WaitForText("BBS Name   :", Timeout)) << DescribeScreen(term);
    auto typeAndSee = [&](char letter) {
        const std::string text(1, letter);
        term.Send(text);
        return term.WaitUntil(
            [&] { return term.CursorColumn() > 1 && term.Text(term.CursorColumn() - 1, term.CursorRow(), 1) == text; },
            Timeout);
    };
    ASSERT_TRUE(typeAndSee('A')) << DescribeScreen(term);
    const size_t lettersStart = term.Output().size();
    for (char letter : std::string("BCDE")) ASSERT_TRUE(typeAndSee(letter)) << letter << "\n" << DescribeScreen(term);
    // All of B's, C's and D's output has come before E's.
    const std::string letters = term.Output().substr(lettersStart);
    EXPECT_EQ(letters.substr(0, 4), "BCDE") << ::testing::PrintToString(letters);
    EXPECT_EQ(term.Text(21, term.CursorRow(), 5), "ABCDE") << DescribeScreen(term);
}

INSTANTIATE_TEST_SUITE_P(Types, TerminalBytes,
                         ::testing::Values("xterm-256color", "xterm", "screen", "tmux-256color", "linux", "vt100"),
                         [](const ::testing::TestParamInfo<const char*>& type) {
                             std::string name = type.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
