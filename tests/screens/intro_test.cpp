#include "screens/intro.h"

#include <string>

#include "console_fixture.h"
#include "expected_screen.h"
#include "screens/intro_logo.h"

namespace {

using IntroTest = ConsoleTest;

constexpr uint8_t Logo = 0x0C;  // light red
constexpr uint8_t Yellow = 0x0E;
constexpr uint8_t White = 0x0F;

void PutCredits(ExpectedScreen& e, int row) {
    std::string notice = IntroNotice, label = IntroLabel;
    Put(e, 1, row, notice, Yellow);
    Put(e, 1 + static_cast<int>(notice.size()), row, label, White);
    Put(e, 1 + static_cast<int>(notice.size() + label.size()), row, IntroRights, Yellow);
    Put(e, 1, row + 1, IntroContacts[0], Yellow);
    Put(e, 1, row + 2, IntroContacts[1], Yellow);
}

}  // namespace

// The logo slides from row 2 down to rows 16-19, each pass wiping the row
// above it; the credits go to rows 22-24 and three line breaks from row 25
// move everything up three rows.
TEST_F(IntroTest, TheSlideEndsWithTheLogoOnRows13To16AndTheCreditsOn19To21) {
    ASSERT_TRUE(RunUntilPrompt([] { ShowIntro(1, 15); }, 15 * 40));
    ExpectedScreen e = BlankScreen(0x07);
    // The wiping lines: the first in the start-up attribute, the rest in red.
    for (int row = 1; row <= 15; ++row) PutRun(e, 1, row, 79, ' ', row == 1 ? 0x07 : Logo);
    for (int line = 0; line < IntroLogoLines; ++line) Put(e, 1, 16 + line, IntroLogo[line], Logo);
    PutCredits(e, 22);
    ScrollUp(e, Yellow);
    ScrollUp(e, Yellow);
    ScrollUp(e, 0x03);  // the prompt's own line break, in cyan
    PutPrompt(e, 0);
    PutBreakMark(e, 0);
    EXPECT_TRUE(ScreenMatches(e));
}

TEST_F(IntroTest, TheLogoMovesDownOneRowEvery40Milliseconds) {
    for (int passes : {1, 2, 7}) {
        SCOPED_TRACE(std::to_string(passes) + " passes");
        HeadlessReset();
        StartConsole();
        // The break lands at the end of the pause of pass `passes`.
        HeadlessBreakAt(passes * 40 - 20);
        EXPECT_EQ(EndStatusOf([] { ShowIntro(1, 15); }), 255);
        for (int line = 0; line < IntroLogoLines; ++line)
            EXPECT_EQ(ScreenRowText(passes + 1 + line).substr(0, IntroLogoWidth), IntroLogo[line]);
        EXPECT_EQ(ScreenRowTrimmed(passes), "") << "the row above the logo is wiped";
    }
}

TEST_F(IntroTest, WithFirstRowAfterLastRowNoLogoIsDrawn) {
    ASSERT_TRUE(RunUntilPrompt([] { ShowIntro(5, 4); }, 0));
    ExpectedScreen e = BlankScreen(0x07);
    PutCredits(e, 3);
    PutPrompt(e, 0);
    PutBreakMark(e, 0);
    EXPECT_TRUE(ScreenMatches(e));
}

TEST_F(IntroTest, AKeyEndsTheIntroWithTheFade) {
    HeadlessType("\r");
    ShowIntro(1, 15);
    EXPECT_FALSE(KeyWaiting());
    EXPECT_TRUE(PaletteFaded());
    EXPECT_EQ(TextAttr, StartupAttr);
    EXPECT_EQ(ScreenRowTrimmed(23), "");
}
