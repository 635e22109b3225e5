#include <string>

#include "appfile/settings.h"
#include "appfile/save_fixture.h"

namespace {

// The message's rows from row 1, trailing blanks removed.
std::vector<std::string> MessageRows(const std::string& name) {
    return {"Cool......",
            "",
            name + " I am now saving your application to disk in a file called " + name + ".APP",
            "",
            "You should mail the file " + name + ".APP to your Nearest Vorn Net",
            "hub, " + std::string(HubBbsName) + " " + std::string(HubAddress) +
                " AND You need to compile the node list",
            "before you send it!",
            "",
            "Hey, " + name + " when you set up GEcho or Squish, or whatever you use be",
            "sure you make all echomail connections to " + std::string(FeedAddress),
            ""};
}

std::vector<std::string> RowsOnScreen(int from, int to) {
    std::vector<std::string> rows;
    for (int r = from; r <= to; ++r) rows.push_back(ScreenRowTrimmed(r));
    return rows;
}

// Stops the program with a Ctrl-Break while the first prompt waits, so that
// the screen and the directory can be seen as they are before the key.
int BreakAtFirstPrompt() {
    HeadlessBreakAt(5000);
    return EndStatusOf([] { SaveApplication(); });
}

}  // namespace

using SaveMessageTest = SaveTest;

TEST_F(SaveMessageTest, MessageInWhiteAndNoFileBeforeTheKey) {
    Answers.FirstName = "Alex";
    TextAttr = 0x1E;  // whatever came before: the background stays, the text turns white
    EXPECT_EQ(BreakAtFirstPrompt(), 255);
    EXPECT_EQ(RowsOnScreen(1, 11), MessageRows("Alex")) << ScreenDump();
    EXPECT_EQ(AttrAt(1, 1), 0x1F);
    EXPECT_EQ(AttrAt(80, 2), 0x1E) << "cleared in the colours the save found";
    EXPECT_FALSE(FileExists("Alex.APP"));
}

TEST_F(SaveMessageTest, AnOlderFileIsUntouchedUntilTheKey) {
    Answers.FirstName = "Alex";
    WriteWholeFile("Alex.APP", "older content");
    EXPECT_EQ(BreakAtFirstPrompt(), 255);
    EXPECT_EQ(ReadWholeFile("Alex.APP"), "older content");
}

TEST_F(SaveMessageTest, EmptyFirstNameLeavesItsPlacesEmpty) {
    EXPECT_EQ(BreakAtFirstPrompt(), 255);
    EXPECT_EQ(ScreenRowTrimmed(3), " I am now saving your application to disk in a file called .APP");
    EXPECT_EQ(RowsOnScreen(1, 11), MessageRows("")) << ScreenDump();
    EXPECT_FALSE(FileExists(".APP"));
}

TEST_F(SaveMessageTest, RowsLongerThanTheScreenWrap) {
    // Row 3 is 63 characters and twice the name; row 9 is 61 and the name.
    // A row of exactly 80 leaves the cursor on the next row, so its line
    // break gives an empty row.
    struct Case {
        std::string Name;
        std::vector<int> Wrapped;  // message rows 1-11 that take more than one screen row
    } cases[] = {
        {"Alex", {}},
        {"Christina", {3}},                  // row 3: 81
        {"Maximilianus Albert", {3, 9}},     // row 9: exactly 80
        {"Bartholomew Jonathan", {3, 9}},    // the longest name: 103 and 81
    };
    for (const Case& c : cases) {
        HeadlessReset();
        StartConsole();
        Answers.FirstName = c.Name;
        EXPECT_EQ(BreakAtFirstPrompt(), 255);
        std::vector<std::string> expected;
        for (const std::string& row : MessageRows(c.Name)) {
            size_t at = 0;
            do {
                expected.push_back(row.substr(at, 80));
                at += 80;
            } while (at <= row.size() && row.size() >= 80);
        }
        EXPECT_EQ(expected.size(), 11 + c.Wrapped.size()) << c.Name;
        EXPECT_EQ(RowsOnScreen(1, static_cast<int>(expected.size())), expected) << ScreenDump();
    }
}

TEST_F(SaveMessageTest, TheSecondPromptFollowsTheClosedFile) {
    Answers.FirstName = "Alex";
    HeadlessType("\r");
    HeadlessBreakAt(5000);
    EXPECT_EQ(EndStatusOf([] { SaveApplication(); }), 255);
    // Broken off at the second prompt: the file is already whole.
    EXPECT_EQ(SplitLines(ReadWholeFile("Alex.APP")).back(), ",_,Alex_,1---,,,XA");
    EXPECT_EQ(HeadlessKeysLeft(), 0u);
}

TEST_F(SaveMessageTest, SaveReturnsAfterTheSecondKey) {
    HeadlessType("ab");
    SaveApplication();
    EXPECT_TRUE(FileExists(".APP"));
    EXPECT_TRUE(KeyQueueEmpty());
    EXPECT_EQ(HeadlessKeysLeft(), 0u);
}
