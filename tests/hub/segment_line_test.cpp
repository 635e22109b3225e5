/*
 * Checks the text handling behind an assignment: turning a letter's nodelist line into a segment
 * line, checking extra flags, finding the numbers in use, and adding a line to a segment. The last
 * tests cover the outbound and answered file names and the reading back of answered lines. All of
 * it works on strings in memory, so no test here needs a folder. Tables of input and expected
 * result carry most of the cases.
 */
#include "hub/segment_line.h"

#include <gtest/gtest.h>

#include "hub/answered_file.h"
#include "netmail/outbound.h"

namespace {

// The number goes in front, blanks inside a field become underscores, and the extra flags follow
// the letter's own. An empty flag between two commas vanishes, an empty speed becomes 300, and
// fields with nothing in them take Unknown or -Unpublished-. In the last case the outer blanks and
// control bytes are dropped, leaving "Name".
TEST(SegmentLine, FromTheLettersLine) {
    struct Case {
        const char* Letter;
        const char* Flags;
        const char* Line;
    } const cases[] = {
        {"The_Quiet_Harbor,Millbrook_TX,Alex_Sampleton,1-214-555-2000,9600,CM,XA,V32b", "",
         ",5,The_Quiet_Harbor,Millbrook_TX,Alex_Sampleton,1-214-555-2000,9600,CM,XA,V32b"},
        // Blanks the letter left in the location and the name.
        {"Harbor,New York_NY,Mary Ann_Smith,1-212-555-0100,2400,,XA", "IBN,INA:bbs.example.org",
         ",5,Harbor,New_York_NY,Mary_Ann_Smith,1-212-555-0100,2400,XA,IBN,INA:bbs.example.org"},
        // Every answer empty: the save's line for it.
        {",_,_,1---,,,XA", "", ",5,Unknown,_,_,1---,300,XA"},
        {"", "", ",5,Unknown,Unknown,Unknown,-Unpublished-,300"},
        {" Name \r\x01,x", "", ",5,Name,x,Unknown,-Unpublished-,300"},
    };
    for (const Case& c : cases) EXPECT_EQ(SegmentLine(5, c.Letter, c.Flags), c.Line) << c.Letter;
}

// Empty flags are allowed, as they mean none. A comma at either end or two in a row would put an
// empty field in the line, and a blank, a control byte or a byte above ASCII is refused too. A
// reason is given exactly when the check fails.
TEST(SegmentLine, ExtraFlagsAreChecked) {
    const std::pair<const char*, bool> cases[] = {
        {"", true}, {"IBN", true}, {"IBN,INA:bbs.example.org", true}, {"IBN INA", false},
        {"IBN,", false}, {",IBN", false}, {"IBN,,INA", false}, {"IBN\r", false}, {"\xb3", false},
    };
    for (const auto& [flags, good] : cases) {
        std::string why;
        EXPECT_EQ(CheckExtraFlags(flags, why), good) << flags;
        EXPECT_EQ(why.empty(), good) << flags;
    }
}

TEST(SegmentLine, NodesInTheSegment) {
    const std::string segment =
        ";A Vorn Net segment\r\n"
        "Host,3640,Harbor_Light,Somewhere,Zarin,-Unpublished-,300,XA\r\n"
        ",1,Harbor_Light_BBS,Somewhere,Zarin,-Unpublished-,300,XA\r\n"
        "Pvt,12,A,B,C,-Unpublished-,300\r\n"
        "hold,13,A,B,C,-Unpublished-,300\n"
        "Down,14,A,B,C,-Unpublished-,300\r\n"
        "Hub,100,A,B,C,-Unpublished-,300\r\n"
        ";,15,a comment\r\n"
        "Zone,77,A,B,C,-Unpublished-,300\r\n"
        ",x7,not a number\r\n"
        ",16";
    // 3640 and 77 are missing because Host and Zone lines number a net and a zone, not a node. The
    // keyword's case does not matter ("hold"), a line behind a semicolon does not count, and 16
    // does although its line has no end.
    EXPECT_EQ(SegmentNodes(segment), (std::set<int>{1, 12, 13, 14, 16, 100}));
}

TEST(SegmentLine, AppendedWhole) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ",5,A\r\n"},
        {"Host,3640\r\n", "Host,3640\r\n,5,A\r\n"},
        {"Host,3640", "Host,3640\r\n,5,A\r\n"},
        {"Host,3640\r", "Host,3640\r\n,5,A\r\n"},
        {"Host,3640\n", "Host,3640\n,5,A\r\n"},
        {"Host,3640\r\n\x1a", "Host,3640\r\n,5,A\r\n\x1a"},
    };
    // An unfinished last line is completed first, or the new one would run into it: a lone CR gets
    // just its LF, and an existing bare LF is kept. A closing 0x1A stays the last byte, with the
    // new line put before it.
    for (const auto& [before, after] : cases) EXPECT_EQ(SegmentWithLine(before, ",5,A"), after) << before;
}

TEST(HubFiles, HeldMailAndAnsweredNames) {
    // Net and node in hex, four digits each: 3640 is 0e38 and node 1 is 0001. The zone is not part
    // of the name, and the flavour chooses the ending, .hut or .out.
    EXPECT_EQ(NetmailFlowFileName({77, 3640, 9999}, OutboundFlavour::Hold), "0e38270f.hut");
    EXPECT_EQ(NetmailFlowFileName({77, 3640, 1}, OutboundFlavour::Normal), "0e380001.out");
    EXPECT_EQ(AnsweredFileFor("/hub/nodelist/vornnet.seg"), "/hub/nodelist/vornnet.seg.answered");
}

TEST(HubFiles, AnsweredLinesReadBack) {
    std::string bytes = AnsweredLine("77:3640/9999 6e1f2a3b", 5, "2027-01-04") + AnsweredLine("door:42", 6, "2027-01-04");
    EXPECT_EQ(bytes, "77:3640/9999 6e1f2a3b\t5\t2027-01-04\r\ndoor:42\t6\t2027-01-04\r\n");
    // Lines with no tab, an empty key, or a number that is 0, too large or not all digits are
    // passed over without spoiling the good ones. The last line counts although it has neither a
    // date nor a line end.
    bytes += "garbage\n\tx\t\nkey\t0\t\nkey\t123456\t\nkey\tx1\t\nkey\t2027642645/99 1\ntabless 7\nlast\t7";
    auto answered = ReadAnswered(bytes);
    EXPECT_EQ(answered, (std::map<std::string, int>{{"77:3640/9999 6e1f2a3b", 5}, {"door:42", 6}, {"last", 7}}));
}

}  // namespace
