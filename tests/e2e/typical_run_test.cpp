// A whole run as a sysop makes it: the intro, the form, the sign-up, both
// review pages, a save and Quit, checking what he sees on the way.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

#include "screen_snapshot.h"
#include "typical_answers.h"
#include "vornapp_session.h"

namespace {

constexpr int Timeout = 20000;

bool FileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

class TypicalRun : public ::testing::Test {
protected:
    void SetUp() override { directory = MakeTempDirectory(); }

    // Moves the bar from the first entry down to `entry` and chooses it.
    void Choose(int entry) {
        for (int i = 1; i < entry; ++i) term.SendKey(PtyKey::Down);
        ASSERT_TRUE(term.WaitUntil([&] { return MenuBarEntry(term) == entry; }, Timeout))
            << DescribeScreen(term);
        term.SendKey(PtyKey::Enter);
    }

    // Waits for a screen's continue prompt, with the screen it ends complete.
    void WaitForPrompt(const char* what) {
        ASSERT_TRUE(WaitForPromptAnimating(term, Timeout)) << what << "\n" << DescribeScreen(term);
    }

    void ContinueToMainMenu() {
        term.SendKey(PtyKey::Enter);
        ASSERT_TRUE(WaitForMainMenu(term, Timeout)) << DescribeScreen(term);
    }

    std::string directory;
    PtyTerminal term;
};

}  // namespace

TEST_F(TypicalRun, FromTheIntroThroughEveryScreenToQuit) {
    ASSERT_TRUE(term.Start(VornappOptions(80, 25, directory))) << term.Error();

    // The intro: the logo over its rule on rows 13-16, the credits, the prompt.
    ASSERT_TRUE(WaitForPromptAnimating(term, Timeout)) << DescribeScreen(term);
    EXPECT_EQ(term.Text(1, 16, 3), "───") << DescribeScreen(term);
    EXPECT_EQ(term.CellAt(1, 16).Foreground, 12);
    EXPECT_NE(term.RowText(19).find("Bitwhistle Software"), std::string::npos) << DescribeScreen(term);
    std::string why;
    ASSERT_TRUE(ReachMainMenu(term, Timeout, &why)) << why;

    // Apply: the whole form typed in one go; keys typed while a field
    // flashes wait their turn.
    Choose(1);
    ASSERT_TRUE(term.WaitForText("BBS Name   :", Timeout)) << DescribeScreen(term);
    term.Send(TypicalFormKeys);
    WaitForPrompt("the form's prompt");
    {
        SCOPED_TRACE(DescribeScreen(term));
        // Two rows have scrolled off: the form's row 11 stands on row 9.
        EXPECT_EQ(term.Text(9, 9, 28), "BBS Name   :The Quiet Harbor");
        EXPECT_EQ(term.Text(21, 12, 9), "Millbrook");
        EXPECT_EQ(term.Text(50, 12, 2), "TX");
        EXPECT_EQ(term.Text(63, 12, 10), "75001-1234");
        EXPECT_EQ(term.Text(21, 14, 13), "(214)555-1000");
        EXPECT_EQ(term.Text(45, 14, 13), "(214)555-2000");
        EXPECT_EQ(term.Text(21, 15, 8), "07/04/68");
        EXPECT_EQ(term.CellAt(21, 9).Foreground, 7);
        EXPECT_EQ(term.CellAt(21, 9).Background, 1);
        EXPECT_EQ(term.Text(7, 22, 1), "█") << "the box's bottom edge";
        EXPECT_EQ(term.Text(28, 23, 24).substr(0, 6), "Press ");
    }
    ContinueToMainMenu();

    // Sign up for echos.
    Choose(3);
    ASSERT_TRUE(term.WaitForText("Available Echo's from Vorn Net Net", Timeout)) << DescribeScreen(term);
    term.Send(TypicalEchoKeys);
    WaitForPrompt("the sign-up's prompt");
    EXPECT_EQ(term.Text(49, 6, 1), "y") << DescribeScreen(term);
    EXPECT_EQ(term.Text(49, 8, 1), "Y");
    EXPECT_EQ(term.Text(24, 23, 4), "└───");
    ContinueToMainMenu();

    // Look at the answers: page 1, then the echo box.
    Choose(4);
    ASSERT_TRUE(term.WaitForText("Your BBS Name:      The Quiet Harbor", Timeout, 2)) << DescribeScreen(term);
    WaitForPrompt("page 1's prompt");
    EXPECT_EQ(term.Text(1, 9, 32), "BBS Phone Number: 1-214-555-2000") << DescribeScreen(term);
    term.SendKey(PtyKey::Enter);
    ASSERT_TRUE(term.WaitForText("I want these echo's turned on!", Timeout, 1)) << DescribeScreen(term);
    WaitForPrompt("page 2's prompt");
    {
        SCOPED_TRACE(DescribeScreen(term));
        EXPECT_EQ(term.Text(26, 3, 10), "Sysop Echo");
        EXPECT_EQ(term.Text(26, 4, 15), "Virtual Reality");
        EXPECT_EQ(term.Text(26, 5, 21), "Political Disscusions");
        EXPECT_EQ(term.Text(26, 6, 13), "Comedy Corner");
        EXPECT_EQ(term.CellAt(26, 3).Foreground, 5);
    }
    ContinueToMainMenu();

    // Save: the message, a key, the file, a second prompt.
    const std::string file = directory + "/Alex.APP";
    Choose(5);
    ASSERT_TRUE(term.WaitForText("Cool......", Timeout, 1)) << DescribeScreen(term);
    WaitForPrompt("the save message's prompt");
    term.SendKey(PtyKey::Enter);
    ASSERT_TRUE(term.WaitUntil([&] { return FileExists(file); }, Timeout)) << "no " << file;
    WaitForPrompt("the prompt after the save");
    ContinueToMainMenu();
    std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("The_Quiet_Harbor,Millbrook_TX,Alex_Sampleton,1-214-555-2000,9600"),
              std::string::npos)
        << saved;

    // Quit: the banner and the advertisement stay; the program ends with 0.
    Choose(6);
    ASSERT_TRUE(term.WaitForText("Harbor Light BBS", Timeout, 19)) << DescribeScreen(term);
    EXPECT_EQ(term.CellAt(1, 19).Foreground, 14);
    EXPECT_EQ(term.CellAt(8, 2).Foreground, 4) << "the banner in red\n" << DescribeScreen(term);
    ExitResult end = term.WaitForExit(Timeout);
    ASSERT_TRUE(end.Exited) << DescribeScreen(term);
    EXPECT_EQ(end.Code, 0);
    EXPECT_NE(term.RowText(19).find("Harbor Light BBS"), std::string::npos) << "the last screen stays\n"
                                                                            << DescribeScreen(term);
    EXPECT_FALSE(term.ScreenContains("No Choice Was Made"));
}

// Keys typed while the first field still flashes are not lost: each one
// lands in the field in order, and Enter moves on to the next field.
TEST_F(TypicalRun, KeysTypedDuringTheFlashAllArrive) {
    std::string why;
    ASSERT_TRUE(StartAtMainMenu(term, VornappOptions(80, 25, directory), Timeout, &why)) << why;
    term.SendKey(PtyKey::Enter);
    ASSERT_TRUE(term.WaitForText("BBS Name   :", Timeout)) << DescribeScreen(term);
    // The template stands and the first field has begun its 300 ms flash.
    term.Send("The Quiet Harbor BBS of Millbrook\r");
    ASSERT_TRUE(term.WaitForText("BBS Name   :The Quiet Harbor BBS of Millbrook", Timeout, 11))
        << DescribeScreen(term);
    // Enter has moved on: the next keys go to the first name.
    term.Send("Alex\r");
    ASSERT_TRUE(term.WaitForText("First Name :Alex ", Timeout, 12)) << DescribeScreen(term);
}
