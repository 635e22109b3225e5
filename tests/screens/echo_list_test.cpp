/*
 * Checks the echo list screen cell by cell against a picture built from the table of areas and a
 * few fixed texts. The picture is painted in the positions the lines have before the last line
 * break, then scrolled up one row, and the prompt goes on afterwards at its final place. Two tests
 * stop the screen at its prompt and compare it, once with the answers filled in beforehand. The
 * last one lets a key end the prompt and looks at what remains.
 */
#include "screens/echo_list.h"

#include <string>

#include "console_fixture.h"
#include "expected_screen.h"

namespace {

using EchoListTest = ConsoleTest;

struct Area {
    const char* Tag;
    const char* Mark;
    const char* Description;
    const char* Access;
    // Blanks written after the access text; they show in the comparison because they carry the
    // line's colour instead of the cleared attribute.
    int TrailingBlanks;
};

const Area Areas[18] = {
    {"VRN_SYS", "*", "SysOp ECHO", "SysOp & Co-SysOp Only", 1},
    {"VRN_GEN", "", "General Chat Area", "Anyone", 2},
    {"VRN_CC", "", "Comedy Central", "Anyone", 2},
    {"VRN_BAR", "**", "T's Bar", "ADULT", 1},
    {"VRN_VR", "**", "Virtual Reality (Fantasy)", "ADULT", 2},
    {"VRN_LAKE", "**", "Lake Fun", "ADULT", 2},
    {"VRN_PAS", "", "Pascal Programming Echo", "Anyone", 1},
    {"VRN_DDEV", "", "Door Development", "Anyone", 2},
    {"VRN_DOOR", "", "BBS/Door Help & Discussion", "Anyone", 2},
    {"VRN_EVNT", "", "Current Event's", "Anyone", 2},
    {"VRN_INRO", "", "Introduction's", "Anyone", 2},
    {"VRN_TEEN", "", "Teens Echo Age 13 - 19", "Anyone", 2},
    {"VRN_GAME", "", "Games Discussion", "Anyone", 2},
    {"VRN_POLT", "", "Political Disscussions", "Anyone", 2},
    {"VRN_BRE", "", "BRE League ECHO", "Anyone", 2},
    {"VRN_SALE", "", "4 $ale Echo", "Anyone", 2},
    {"VRN_BBS", "", "BBS Ads..", "Anyone", 2},
    {"VRN_FILE", "", "File Announcements", "Anyone", 2},
};

constexpr uint8_t Text = 0x09;    // light blue on black
constexpr uint8_t Legend = 0x0C;  // light red on black

// A written line: its blanks carry the line's colour, the rest of the row
// keeps the cleared attribute.
void PutLineCells(ExpectedScreen& e, int row, int length, uint8_t attr) {
    PutRun(e, 1, row, length, ' ', attr);
}

// The list while the prompt waits: the heading has scrolled off the top.
ExpectedScreen FinishedList() {
    ExpectedScreen e = BlankScreen(0x07);
    Put(e, 1, 1, "Below is a list of echo's that are available for this net. ", Text);
    PutLineCells(e, 3, 66, Text);
    Put(e, 9, 3, "AREA", Text);
    Put(e, 28, 3, "DESCRIPTION", Text);
    Put(e, 60, 3, "ACCESS", Text);
    PutLineCells(e, 4, 77, Text);
    // The rule covers columns 2 to 76, so the blanks at columns 1 and 77 keep the line's colour
    // from the call above.
    PutRun(e, 2, 4, 75, '\xFE', Text);
    for (int i = 0; i < 18; ++i) {
        const Area& a = Areas[i];
        int row = 5 + i;
        // The access text starts at column 57, so 56 cells come before it: "Anyone" with two
        // trailing blanks gives 56 + 6 + 2 = 64 coloured cells.
        PutLineCells(e, row, 56 + static_cast<int>(std::string(a.Access).size()) + a.TrailingBlanks, Text);
        Put(e, 8, row, a.Tag, Text);
        // The mark is right-aligned against the description at column 29: "*" starts at 28, "**"
        // at 27, and an empty mark writes nothing.
        Put(e, 29 - static_cast<int>(std::string(a.Mark).size()), row, a.Mark, Text);
        Put(e, 29, row, a.Description, Text);
        Put(e, 57, row, a.Access, Text);
    }
    Put(e, 1, 23, "  (*) Means this echo is required!  &  (**) Means this is an adult echo! ", Legend);
    // This moves the legend from row 23 to row 22 and the areas to rows 4 to 21. It must come
    // before the prompt, which is placed by its final row.
    ScrollUp(e, Legend);
    PutPrompt(e, 0);
    PutBreakMark(e, 0);
    return e;
}

}  // namespace

TEST_F(EchoListTest, TheFinishedListStandsUnderABlankRowWithThePromptUnderTheLegend) {
    ASSERT_TRUE(RunUntilPrompt(ShowEchoList, 0));
    EXPECT_TRUE(ScreenMatches(FinishedList()));
}

TEST_F(EchoListTest, TheAnswersDoNotChangeTheList) {
    Answers.BbsName = "The Quiet Harbor";
    Answers.EchoChoices.fill("Y");
    ASSERT_TRUE(RunUntilPrompt(ShowEchoList, 0));
    EXPECT_TRUE(ScreenMatches(FinishedList()));
}

TEST_F(EchoListTest, AKeyEndsTheScreenWithoutAFade) {
    HeadlessType("x");
    ShowEchoList();
    EXPECT_EQ(HeadlessKeysLeft(), 0u);
    EXPECT_FALSE(KeyWaiting());
    EXPECT_FALSE(PaletteFaded());
    EXPECT_EQ(ScreenRowTrimmed(22),
              "  (*) Means this echo is required!  &  (**) Means this is an adult echo!");
}
