#include "screens/echo_signup.h"

#include <array>
#include <string>

#include "console_fixture.h"
#include "expected_screen.h"

namespace {

using SignUpTest = ConsoleTest;

const char* const Labels[17] = {
    "Comedy Corner",          "T's Bar & Grill",    "Virtual Reality",      "Lake Fun",
    "General Messages",       "Pascal Programming", "Door Development",     "BBS/Door Help & Discuss",
    "Current Events",         "Introductions",      "Teen Only (13 to 19)", "Games Discussions",
    "File Announcement Echo", "Bbs Advertisments",  "4 $ale Echo",          "Bre League Disscusions",
    "Political Echo",
};

constexpr uint8_t Text = 0x0D;    // light magenta on black
constexpr uint8_t Answer = 0x17;  // light grey on blue
constexpr int64_t PromptAtMs = 17 * FlashMs;

using Choices = std::array<std::string, 17>;

// The sign-up screen while the prompt waits, the answers in their cells.
ExpectedScreen FinishedSignUp(const Choices& shown) {
    ExpectedScreen e = BlankScreen(0x07);
    Put(e, 1, 2, "                   Available Echo's from Vorn Net Net ", Text);
    Put(e, 1, 3, "             Hit \"Y\" if you want an echo or \"N\" if you don't", Text);
    for (int row = 5; row <= 23; ++row) PutRun(e, 1, row, 79, ' ', Text);
    Put(e, 24, 5, "\xDA", Text);
    PutRun(e, 25, 5, 26, '\xC4', Text);
    Put(e, 51, 5, "\xBF", Text);
    for (int i = 0; i < 17; ++i) {
        Put(e, 24, 6 + i, "\xB3", Text);
        Put(e, 25, 6 + i, Labels[i], Text);
        Put(e, 49, 6 + i, shown[static_cast<size_t>(i)].empty() ? " " : shown[static_cast<size_t>(i)],
            Answer);
        Put(e, 51, 6 + i, "\xB3", Text);
    }
    Put(e, 24, 23, "\xC0", Text);
    PutRun(e, 25, 23, 26, '\xC4', Text);
    Put(e, 51, 23, "\xD9", Text);
    PutPrompt(e, 1);  // over the bottom edge, on the fields' blue
    PutBreakMark(e, 1);
    return e;
}

}  // namespace

TEST_F(SignUpTest, SeventeenEntersLeaveEveryAnswerEmpty) {
    HeadlessType(std::string(17, '\r'));
    ASSERT_TRUE(RunUntilPrompt(RunEchoSignUp, PromptAtMs));
    EXPECT_TRUE(ScreenMatches(FinishedSignUp(Choices{})));
    for (const std::string& choice : Answers.EchoChoices) EXPECT_EQ(choice, "");
}

// One accepted key answers a row; refused keys are passed over and the
// field keeps waiting; any letter is kept in the case it was typed.
TEST_F(SignUpTest, EachRowTakesOneLetterInItsCase) {
    const std::string keys[17] = {
        "Y",  "y",   "N",     "n",   " ",     "Q", "1Y", "-.!y", "\tN", "\x1bZ", ExtendedKey(72) + "Y",
        "\r", "~{y", "\x80Y", "\bn", "\x18Y", "z",
    };
    const Choices stored = {"Y", "y", "N", "n", " ", "Q", "Y", "y", "N",
                            "Z", "Y", "",  "y", "Y", "n", "Y", "z"};
    for (const std::string& k : keys) HeadlessType(k);
    ASSERT_TRUE(RunUntilPrompt(RunEchoSignUp, PromptAtMs + 5));  // Ctrl-X on an empty field: one 5 ms step
    EXPECT_EQ(HeadlessKeysLeft(), 0u);
    EXPECT_EQ(Answers.EchoChoices, stored);
    EXPECT_TRUE(ScreenMatches(FinishedSignUp(stored)));
}

// One-letter answers are assigned as characters: GCC 12 at -O3 reports a
// false overlap (-Wrestrict, GCC bug 105329) inside std::string for an
// assignment from a one-letter string literal.
TEST_F(SignUpTest, ALaterVisitWaitsOnlyForTheEmptyRows) {
    Choices before;
    before.fill("N");
    before[0] = "";
    before[16] = "";
    before[5] = 'y';
    Answers.EchoChoices = before;
    HeadlessType("Yy");
    ASSERT_TRUE(RunUntilPrompt(RunEchoSignUp, PromptAtMs));
    EXPECT_EQ(HeadlessKeysLeft(), 0u);
    Choices after = before;
    after[0] = 'Y';
    after[16] = 'y';
    EXPECT_EQ(Answers.EchoChoices, after);
    EXPECT_TRUE(ScreenMatches(FinishedSignUp(after)));
}

TEST_F(SignUpTest, WithEveryRowAnsweredOnlyThePromptReadsAKey) {
    Answers.EchoChoices.fill("y");
    HeadlessType("\r");
    RunEchoSignUp();
    EXPECT_EQ(HeadlessKeysLeft(), 0u);
    EXPECT_FALSE(KeyWaiting());
    for (const std::string& choice : Answers.EchoChoices) EXPECT_EQ(choice, "y");
    EXPECT_TRUE(PaletteFaded());
    EXPECT_EQ(TextAttr, StartupAttr);
}
