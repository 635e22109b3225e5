// The hub's screen on the headless console, on the test's folders.
#include "hub/hub_screen.h"

#include <gtest/gtest.h>

#include <iostream>

#include "console/headless/headless.h"
#include "hub/session_password.h"
#include "hub_folders.h"
#include "screens/review.h"

namespace {

// Which application the pages were last asked to show. It lives outside the fixture because the
// screen takes a plain function pointer, which cannot carry a reference to the test.
std::string pagesShownFor;

// Takes the place of the real pages. It reads the global Answers, so it also proves that the
// screen loaded the chosen application before calling them.
void RecordPages() { pagesShownFor = Answers.BbsName + " / " + Answers.FirstName; }

class HubScreenTest : public HubCommandTest {
protected:
    void SetUp() override {
        HubCommandTest::SetUp();
        HeadlessReset();
        pagesShownFor.clear();
    }
    // The screen run with the keys until it waits for one more: false
    // when it ended instead (its status in `status`).
    bool RunUntilWaiting(const std::string& keys, void (*pages)() = RecordPages) {
        HeadlessType(keys);
        try {
            RunHubScreen(command, pages);
        } catch (const ScriptExhausted&) {
            return true;
        } catch (const ProgramEnded& ended) {
            status = ended.Status;
        }
        return false;
    }
    // No exit status used in these tests is -1, so a changed value shows that the program ended.
    int status = -1;
};

// On the fresh list it takes the bar from Cy Plain to Alex Sampleton, the application most tests
// here want.
const std::string Down = ExtendedKey(0x50);

TEST_F(HubScreenTest, TheListNewestFirstWithTheBarOnTheFirst) {
    ASSERT_TRUE(RunUntilWaiting(""));
    std::cout << ScreenDump();
    EXPECT_EQ(ScreenRowTrimmed(1), " Vorn Net hub: Harbor Light BBS, 77:3640/1, applications");
    EXPECT_EQ(ScreenRowTrimmed(3).substr(0, 35), "  Arrived    BBS              Sysop");
    // The BBS column is 16 wide: "(not a vornapp letter)" is cut to "(not a vornapp l" and "The
    // Quiet Harbor" just fits. Row text counts from 0 and AttrAt from 1, so the substring's 2 and
    // column 3 below are the same place.
    EXPECT_EQ(ScreenRowText(5).substr(2, 76),
              "2027-01-05 (not a vornapp l Cy Plain                     77:3640/9999 new   ");
    EXPECT_EQ(ScreenRowText(6).substr(2, 76),
              "2027-01-04 The Quiet Harbor Alex Sampleton Millbrook, TX 77:3640/9999 new   ");
    EXPECT_EQ(AttrAt(3, 5), 0x70) << "the bar";
    EXPECT_EQ(AttrAt(3, 6), 0x07);
    EXPECT_EQ(CharAt(2, 4), 218);
    // The message with another subject counts neither as an application nor as unreadable; the one
    // file not readable is the five-byte 4.msg.
    EXPECT_EQ(ScreenRowTrimmed(23), " 2 applications, 1 file(s) not readable");
}

TEST_F(HubScreenTest, EscapeLeaves) {
    EXPECT_FALSE(RunUntilWaiting("\x1b"));
    EXPECT_EQ(status, 0);
}

TEST_F(HubScreenTest, TheApplicationAsTheReviewShowsIt) {
    // Passes the real pages instead of the recorder, so the answers seen on the screen have come
    // all the way from the stored message.
    ASSERT_TRUE(RunUntilWaiting(Down + "\r", ShowReview));
    EXPECT_EQ(ScreenRowTrimmed(2), "Your BBS Name:      The Quiet Harbor");
    EXPECT_EQ(ScreenRowTrimmed(7), "City/State: Millbrook, TX");
    EXPECT_EQ(ScreenRowTrimmed(10), "Voice Phone Number: 1-214-555-1000");
}

TEST_F(HubScreenTest, AssignedFromTheApplicationsPage) {
    ASSERT_TRUE(RunUntilWaiting(Down + "\r"));
    EXPECT_EQ(pagesShownFor, "The Quiet Harbor / Alex");
    EXPECT_EQ(ScreenRowTrimmed(1), " Application from Alex Sampleton");
    EXPECT_EQ(ScreenRowTrimmed(12), "  A    assign a node number");

    HeadlessReset();
    // The screen starts again at the list on each run, so the way to the page is typed anew. Then
    // come a, the number, the extra flag, and n to keep the password out of the reply.
    ASSERT_TRUE(RunUntilWaiting(Down + "\r" + "a" + "5\r" + "IBN\r" + "n"));
    std::cout << ScreenDump();
    EXPECT_EQ(ScreenRowTrimmed(1), " 77:3640/5 given to Alex Sampleton");
    EXPECT_EQ(ScreenRowTrimmed(4),
              "  ,5,The_Quiet_Harbor,Millbrook_TX,Alex_Sampleton,1-214-555-2000,9600,CM,XA,IBN");
    // Read from the screen, as the password is new on each assignment. Index 20 in the row is
    // column 21, where the attribute is checked below.
    const std::string password = ScreenRowText(12).substr(20, 8);
    EXPECT_EQ(password.find_first_not_of(PasswordAlphabet), std::string::npos) << password;
    EXPECT_EQ(AttrAt(21, 12), 0x0E);
    EXPECT_EQ(ScreenRowTrimmed(7), "  node 77:3640/5@vornnet - " + password);
    EXPECT_EQ(ScreenRowTrimmed(13), "  Give it to Alex Sampleton by telephone: 1-214-555-1000");
    // The password in the node file must be the one shown, since the applicant is told the one on
    // the screen.
    EXPECT_EQ(FileText(In("nodelist/nodes.cfg")), "node 77:3640/5@vornnet - " + password + "\n");
    EXPECT_TRUE(std::filesystem::exists(In("outbound/0e38270f.hut")));

    // Back at the list it shows the number; its page offers no second one.
    HeadlessReset();
    // Nothing is kept in memory between the runs, so the answered state comes from the files the
    // first one wrote. Row 12, which offered A before, now begins with R.
    ASSERT_TRUE(RunUntilWaiting(Down + "\r"));
    EXPECT_EQ(ScreenRowTrimmed(7), "  State:    answered: node 5");
    EXPECT_EQ(ScreenRowTrimmed(12), "  R    read the application again");
}

// Put in the reply at the sysop's word: the page says who else can read it.
TEST_F(HubScreenTest, APasswordPutInTheReplySaysWhoCouldReadIt) {
    // The keys stop at the question itself, so the warning must be on the screen before the sysop
    // answers. The second return leaves the extra flags empty.
    ASSERT_TRUE(RunUntilWaiting(Down + "\r" + "a" + "5\r" + "\r"));
    EXPECT_EQ(ScreenRowTrimmed(17), "  Put the password in the reply? Y/N (N):");
    EXPECT_EQ(ScreenRowTrimmed(18), "  Anyone who polls the hub as 77:3640/9999 can read held mail, and the password");
    EXPECT_EQ(ScreenRowTrimmed(19), "  in it.");
    HeadlessReset();
    // The first run stopped before its last answer and gave nothing away, so number 5 is still
    // free for this one.
    ASSERT_TRUE(RunUntilWaiting(Down + "\r" + "a" + "5\r" + "\r" + "y"));
    const std::string password = ScreenRowText(12).substr(20, 8);
    EXPECT_EQ(password.find_first_not_of(PasswordAlphabet), std::string::npos) << ScreenDump();
    EXPECT_EQ(ScreenRowTrimmed(13), "  It is in the reply: anyone who polls the hub as the temporary address");
    EXPECT_EQ(ScreenRowTrimmed(14), "  77:3640/9999 before the applicant can read the held reply, and the password in");
    EXPECT_EQ(ScreenRowTrimmed(15), "  it.");
    const std::string hut = FileText(In("outbound/0e38270f.hut"));
    EXPECT_NE(hut.find("Your session password is " + password + ".\r"), std::string::npos);
    // This line is for the applicant's own mailer and so names the hub, node 1, where the hub's
    // node file names the applicant's new node with the same password.
    EXPECT_NE(hut.find("  node 77:3640/1@vornnet <the hub's host> " + password + "\r"), std::string::npos);
}

TEST_F(HubScreenTest, ARefusedNumberSaysWhyAndTouchesNothing) {
    const auto before = Files();
    // 7 is in range and is refused after the remaining questions are answered. 9999 below is
    // refused as soon as it is entered: its keys end there and the reason is already on the
    // screen.
    ASSERT_TRUE(RunUntilWaiting(Down + "\r" + "a" + "7\r" + "\r" + "n"));
    EXPECT_EQ(ScreenRowTrimmed(21), "  Not given: 7 is already in " + In("nodelist/vornnet.seg"));
    EXPECT_EQ(AttrAt(3, 21), 0x0C);
    HeadlessReset();
    ASSERT_TRUE(RunUntilWaiting(Down + "\r" + "a" + "9999\r"));
    EXPECT_EQ(ScreenRowTrimmed(21), "  Not given: 9999 is the number every applicant uses until he has his own");
    // One comparison covers both refusals, since the snapshot was taken before the first.
    EXPECT_EQ(Files(), before);
}

TEST_F(HubScreenTest, CtrlBreakWhileANumberIsTypedEndsWithNothingWritten) {
    const auto before = Files();
    HeadlessBreakAt(5000);
    // No return follows the 5, so the number is still being typed when the break comes. The run
    // ends with status 255, unlike the 0 of Escape.
    EXPECT_FALSE(RunUntilWaiting(Down + "\r" + "a" + "5"));
    EXPECT_EQ(status, 255);
    EXPECT_EQ(Files(), before);
}

TEST_F(HubScreenTest, APlainLetterIsShownAsText) {
    // The bar starts on the newest row, the plain letter, so a return alone opens it. With no
    // answers to show, the pages are not called and the recorder stays empty.
    ASSERT_TRUE(RunUntilWaiting("\r"));
    EXPECT_EQ(pagesShownFor, "");
    EXPECT_EQ(ScreenRowTrimmed(1), " Application from Cy Plain (not a letter vornapp wrote)");
    EXPECT_EQ(ScreenRowTrimmed(3), "Hi, a node please?");
}

}  // namespace
