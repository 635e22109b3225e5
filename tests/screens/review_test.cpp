/*
 * Checks the two review pages against the answers set beforehand. Since a break ends the whole
 * run, a test that wants both pages runs the screen twice: once stopped at the first prompt, once
 * with a key queued to get past it. Expected pages are built from plain lists of lines and area
 * labels, which makes the order of the lines and the absence of gaps part of the check. Other
 * tests read single rows where the full picture is not needed.
 */
#include "screens/review.h"

#include <string>
#include <vector>

#include "console_fixture.h"
#include "expected_screen.h"

namespace {

using ReviewTest = ConsoleTest;

// Page 1 is written in the menu's light grey on black.
ExpectedScreen AnswersPage(const std::vector<std::string>& lines) {
    ExpectedScreen e = BlankScreen(0x07);
    // Line i lands on row i + 1, so an empty string stands for a blank row. At most 22 lines fit
    // above the prompt on row 23. Trailing blanks in a line look the same as the cleared cells
    // here, because both have attribute 0x07.
    for (size_t i = 0; i < lines.size(); ++i) Put(e, 1, static_cast<int>(i) + 1, lines[i], 0x07);
    PutPrompt(e, 0);
    PutBreakMark(e, 0);
    return e;
}

// Page 2: cleared in the prompt's white, the box in magenta.
ExpectedScreen EchoPage(const std::vector<std::string>& labels) {
    constexpr uint8_t Box = 0x05;
    ExpectedScreen e = BlankScreen(0x0F);
    Put(e, 1, 1, "I want these echo's turned on!", Box);
    // The indent is part of the written text, so its 24 blanks take the box's colour while the
    // cells right of the box keep the cleared white. The left edge falls on column 25 and the
    // right edge on column 51.
    std::string indent(24, ' ');
    Put(e, 1, 2, indent + "\xDA" + std::string(25, '\xC4') + "\xBF", Box);
    int row = 3;
    for (const std::string& label : labels) {
        std::string padded = label;
        // Padding to 25 keeps the right edge in line; a label longer than that would be cut.
        padded.resize(25, ' ');
        Put(e, 1, row++, indent + "\xB3" + padded + "\xB3", Box);
    }
    // The bottom edge follows the last label: row 4 for one label, row 21 for eighteen.
    Put(e, 1, row, indent + "\xC0" + std::string(25, '\xC4') + "\xD9", Box);
    PutPrompt(e, 0);
    PutBreakMark(e, 0);
    return e;
}

// Both pages for the answers in force: page 1 is stopped at its prompt,
// page 2 after a key has ended page 1's prompt 200 ms in.
void ExpectPages(const std::vector<std::string>& page1, const std::vector<std::string>& labels) {
    {
        SCOPED_TRACE("page 1");
        HeadlessReset();
        StartConsole();
        // A failed assertion leaves this helper but not the calling test, so page 2 is then
        // skipped while the test goes on.
        ASSERT_TRUE(RunUntilPrompt(ShowReview, 0));
        EXPECT_TRUE(ScreenMatches(AnswersPage(page1)));
    }
    {
        SCOPED_TRACE("page 2");
        HeadlessReset();
        StartConsole();
        HeadlessType("\r");
        // The run starts afresh, so the prompt of page 1 has to be passed again; the break then
        // falls at 200 + 100 = 300 ms.
        ASSERT_TRUE(RunUntilPrompt(ShowReview, 200));
        EXPECT_TRUE(ScreenMatches(EchoPage(labels)));
    }
}

// Sets every answer that page 1's conditional modem and game lines depend on to a yes, in mixed
// case, so that all of them appear. The other nets and the echo choices are left for the test to
// set.
void FillForm() {
    AnswersRecord& a = Answers;
    a.BbsName = "The Quiet Harbor";
    a.FirstName = "Alex";
    a.LastName = "Sampleton";
    a.Address = "12 Main St., Apt #4";
    a.City = "Millbrook";
    a.State = "TX";
    a.Zip = "75001";
    a.ZipPlus4 = "1234";
    a.Handle = "Harbor Master";
    a.CoSysop = "Jo";
    a.VoiceArea = "214";
    a.VoiceExchange = "555";
    a.VoiceLine = "1000";
    a.BbsArea = "214";
    a.BbsExchange = "555";
    a.BbsLine = "2000";
    a.BirthMonth = "7";
    a.BirthDay = "04";
    a.BirthYear = "68";
    a.ModemSpeed = "9600";
    a.BbsSoftware = "Wildcat";
    a.AcceptsMail24h = "Y";
    a.Mailer = "FrontDoor";
    a.Tosser = "Squish";
    a.SupportsV32b = "y";
    a.SupportsV42b = "Y";
    a.SupportsMnp = "y";
    a.UserCount = "1,200";
    a.YearsAsSysop = "3";
    a.WantsBreGame = "Y";
}

}  // namespace

TEST_F(ReviewTest, BeforeAnyAnswerOnlyTheFixedTextsShow) {
    // Without answers the modem and game lines are missing altogether, so the user count follows
    // directly on the blank row 16. The box still holds "Sysop Echo", which depends on no choice.
    ExpectPages(
        {
            "",
            "Your BBS Name:      ",
            "Your Date of Birth: //",
            "Your BBS Handle:    ",
            "",
            "Address:    ",
            "City/State: , ",
            "Zip Code:   -",
            "BBS Phone Number: 1---",
            "Voice Phone Number: 1---",
            "Modem Speed: ",
            "BBS Software Used:",
            "Mailer Used: ",
            "Tosser Used: ",
            "Accept Mail 24 hours a Day? (Y or N)",
            "",
            "I have  Users on my BBS! ",
            "My BBS has been On-Line for  Years! ",
        },
        {"Sysop Echo"});
}

TEST_F(ReviewTest, AFilledFormShowsEveryLineAndTheChosenAreasYBeforeLowerY) {
    FillForm();
    // The areas marked "Y" come first in table order (2, then 16), followed by those marked "y"
    // (0, then 1). "N", "n", a blank and "Q" all leave their area out.
    Answers.EchoChoices = {"y", "y", "Y", "", "N", "n", " ", "Q", "", "", "", "", "", "", "", "", "Y"};
    ExpectPages(
        {
            "",
            "Your BBS Name:      The Quiet Harbor",
            "Your Date of Birth: 7/04/68",
            "Your BBS Handle:    Harbor Master",
            "",
            "Address:    12 Main St., Apt #4",
            "City/State: Millbrook, TX",
            "Zip Code:   75001-1234",
            "BBS Phone Number: 1-214-555-2000",
            "Voice Phone Number: 1-214-555-1000",
            "Modem Speed: 9600",
            "BBS Software Used:Wildcat",
            "Mailer Used: FrontDoor",
            "Tosser Used: Squish",
            "Accept Mail 24 hours a Day? (Y or N)Y",
            "",
            "Modem Supports V.32:Yes ",
            "Modem Supports V.42:Yes ",
            "Modem Supports MNP: Yes ",
            "I have 1,200 Users on my BBS! ",
            "My BBS has been On-Line for 3 Years! ",
            "Bre Game: Yup",
        },
        {"Sysop Echo", "Virtual Reality", "Political Disscusions", "Comedy Corner", "T's Bar & Grill"});
}

// A line whose answer is not yes leaves no gap: the lines after it move up.
TEST_F(ReviewTest, ConditionalLinesAppearOnlyForTheirAnswers) {
    struct Case {
        const char* V32;
        const char* V42;
        const char* Mnp;
        const char* Bre;
        std::vector<std::string> Lines;  // from line 17 of page 1 on
    };
    // A modem line needs exactly "Y" or "y": "YY", "yes" and "x" count as no. The game line has
    // three outcomes: "Yup" for either yes, "Nope" for "N" or "n", and no line at all for an empty
    // answer or "?".
    const Case cases[] = {
        {"N", "n", " ", "", {"I have  Users on my BBS! ", "My BBS has been On-Line for  Years! "}},
        {"Y",
         "",
         "y",
         "n",
         {"Modem Supports V.32:Yes ", "Modem Supports MNP: Yes ", "I have  Users on my BBS! ",
          "My BBS has been On-Line for  Years! ", "Bre Game: Nope"}},
        {"",
         "y",
         "YY",
         "N",
         {"Modem Supports V.42:Yes ", "I have  Users on my BBS! ", "My BBS has been On-Line for  Years! ",
          "Bre Game: Nope"}},
        {"x",
         "yes",
         "",
         "y",
         {"I have  Users on my BBS! ", "My BBS has been On-Line for  Years! ", "Bre Game: Yup"}},
        {"", "", "", "?", {"I have  Users on my BBS! ", "My BBS has been On-Line for  Years! "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("V32 '") + c.V32 + "' V42 '" + c.V42 + "' MNP '" + c.Mnp + "' BRE '" +
                     c.Bre + "'");
        // The answers are global, so they are cleared for each case; otherwise values from the
        // case before would remain in fields this case does not set.
        Answers = AnswersRecord{};
        Answers.SupportsV32b = c.V32;
        Answers.SupportsV42b = c.V42;
        Answers.SupportsMnp = c.Mnp;
        Answers.WantsBreGame = c.Bre;
        HeadlessReset();
        StartConsole();
        ASSERT_TRUE(RunUntilPrompt(ShowReview, 0));
        std::vector<std::string> shown;
        // Rows 17 to 22 are all that can vary above the prompt on row 23. Forty columns hold the
        // longest of these lines, which has 36 characters.
        for (int row = 17; row <= 22; ++row) shown.push_back(ScreenRowText(row).substr(0, 40));
        for (size_t i = 0; i < shown.size(); ++i) {
            // Rows past the end of the list must be blank. In the first case the two lines take
            // rows 17 and 18, and rows 19 to 22 are checked to be empty.
            std::string want = i < c.Lines.size() ? c.Lines[i] : "";
            want.resize(40, ' ');
            EXPECT_EQ(shown[i], want) << "row " << 17 + i;
        }
    }
}

TEST_F(ReviewTest, OtherNetsShowOnlyWhenTheBoardBelongsToThem) {
    Answers.BelongsToOtherNets = "y";
    Answers.OtherNets = "FidoNet";
    ASSERT_TRUE(RunUntilPrompt(ShowReview, 0));
    // The question takes row 16, which is blank otherwise, and the names take row 17, so the user
    // count moves down from row 17 to row 18.
    EXPECT_EQ(ScreenRowTrimmed(16), "Belong to other nets? Yes I do!)");
    EXPECT_EQ(ScreenRowTrimmed(17), "FidoNet");
    EXPECT_EQ(ScreenRowTrimmed(18), "I have  Users on my BBS!");
}

TEST_F(ReviewTest, SeventeenChosenAreasFillTheBoxDownToRow21WithoutScrolling) {
    // Every area is chosen, but the first and last in lower case, which sends both behind the
    // fifteen with a capital.
    Answers.EchoChoices.fill("Y");
    Answers.EchoChoices[16] = "y";
    Answers.EchoChoices[0] = "y";
    std::vector<std::string> labels = {"Sysop Echo"};
    // The same labels as on the sign-up screen except for the last, which is worded differently
    // here.
    const char* const reviewLabels[17] = {
        "Comedy Corner",          "T's Bar & Grill",    "Virtual Reality",      "Lake Fun",
        "General Messages",       "Pascal Programming", "Door Development",     "BBS/Door Help & Discuss",
        "Current Events",         "Introductions",      "Teen Only (13 to 19)", "Games Discussions",
        "File Announcement Echo", "Bbs Advertisments",  "4 $ale Echo",          "Bre League Disscusions",
        "Political Disscusions",
    };
    // Areas 1 to 15 keep their order, then come 0 and 16. With "Sysop Echo" that makes 18 labels
    // on rows 3 to 20.
    for (int i = 1; i < 16; ++i) labels.push_back(reviewLabels[i]);
    labels.push_back(reviewLabels[0]);
    labels.push_back(reviewLabels[16]);
    HeadlessType("\r");
    ASSERT_TRUE(RunUntilPrompt(ShowReview, 200));
    EXPECT_TRUE(ScreenMatches(EchoPage(labels)));
    EXPECT_EQ(ScreenRowTrimmed(21), std::string(24, ' ') + "\xC0" + std::string(25, '\xC4') + "\xD9");
}

TEST_F(ReviewTest, TwoKeysEndBothPagesAndTheFadeFollows) {
    // One key for each page's prompt; an empty queue afterwards shows that both were read.
    HeadlessType("ab");
    ShowReview();
    EXPECT_EQ(HeadlessKeysLeft(), 0u);
    EXPECT_FALSE(KeyWaiting());
    EXPECT_TRUE(PaletteFaded());
    EXPECT_EQ(TextAttr, StartupAttr);
}
