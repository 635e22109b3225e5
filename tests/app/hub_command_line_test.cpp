/*
 * Checks how the command line parser handles the options of the hub's mode. Parse runs the parser
 * on a list of arguments and gathers its result, the filled CommandLine and the first line of any
 * refusal. One test takes valid combinations and looks at the fields they fill; the other takes
 * bad combinations and compares the refusal word for word.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

// Said stays empty when the parser writes nothing, and it is streamed into the assertions so that
// an unexpected refusal shows its reason.
struct Parsed {
    bool Ok;
    std::string Said;  // the refusal's first line
    CommandLine Line;
};

// The list is taken by value, so putting the program name in front, where argv[0] belongs, leaves
// the caller's arguments alone.
Parsed Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "vornapp");
    std::FILE* err = std::tmpfile();
    Parsed parsed;
    parsed.Ok = ParseCommandLine(static_cast<int>(args.size()), args.data(), parsed.Line, err);
    // The parser leaves the file position after its message; without going back to the start
    // nothing would be read.
    std::rewind(err);
    // The character is held in an int so that EOF stays distinct from every byte. Reading stops at
    // the first line break, and later lines are dropped.
    for (int ch; (ch = std::fgetc(err)) != EOF && ch != '\n';) parsed.Said += static_cast<char>(ch);
    std::fclose(err);
    return parsed;
}

TEST(HubCommandLine, TheHubsOptionsGoTogether) {
    // Listing needs only a source of applications and the segment file.
    Parsed list = Parse({"--hub", "--netmail", "m", "--segment", "s", "--list"});
    ASSERT_TRUE(list.Ok) << list.Said;
    EXPECT_TRUE(list.Line.Hub);
    EXPECT_TRUE(list.Line.HubJob.List);
    EXPECT_EQ(list.Line.HubJob.Sources.Netmail, "m");

    // A JAM base serves as the source in place of a netmail directory.
    Parsed jam = Parse({"--hub", "--jam", "base/netmail", "--segment", "s", "--list"});
    ASSERT_TRUE(jam.Ok) << jam.Said;
    EXPECT_EQ(jam.Line.HubJob.Sources.Jam, "base/netmail");

    // Assigning also needs the node file and the outbound. The option takes two values, and the id
    // holds a blank yet is one argument. Two sources, netmail and the door directory, are given
    // together.
    Parsed assign = Parse({"--hub", "--netmail", "m", "--door-dir", "d", "--segment", "s", "--binkd-nodes", "n",
                           "--outbound", "o", "--assign", "77:3640/9999 6e1f2a3b", "5", "--flags", "IBN",
                           "--domain", "fidonet", "--password-in-reply"});
    ASSERT_TRUE(assign.Ok) << assign.Said;
    const HubCommand& job = assign.Line.HubJob;
    EXPECT_EQ(job.AssignId, "77:3640/9999 6e1f2a3b");
    EXPECT_EQ(job.AssignNode, "5");
    EXPECT_EQ(job.Flags, "IBN");
    EXPECT_EQ(job.Files.Outbound, "o");
    EXPECT_EQ(job.Files.DoorDir, "d");
    EXPECT_EQ(job.Files.Domain, "fidonet");
    EXPECT_TRUE(job.PasswordInReply);
    // Without the option the password flag is off, as the earlier parse shows.
    EXPECT_FALSE(list.Line.HubJob.PasswordInReply);
}

// The texts are compared exactly, so rewording a message in the parser means changing it here too.
// Some cases also fix which complaint wins: "--assign x" without a node number is refused for
// that, although the segment file is absent as well.
TEST(HubCommandLine, RefusedWithOneLine) {
    struct Case {
        std::vector<const char*> Args;
        const char* Said;
    } const cases[] = {
        {{"--netmail", "m"}, "vornapp: option '--netmail' is for the hub's mode (--hub)"},
        {{"--list"}, "vornapp: option '--list' is for the hub's mode (--hub)"},
        {{"--hub", "--netmail", "m", "--segment", "s", "--list", "--dropfile", "DOOR.SYS"},
         "vornapp: option '--dropfile' is for a door, not the hub's mode"},
        {{"--hub", "--netmail", "m", "--segment", "s", "--list", "--inbound", "i"},
         "vornapp: option '--inbound' is for a door, not the hub's mode"},
        {{"--hub", "--segment", "s", "--list"}, "vornapp: --hub needs --netmail DIR, --jam BASE or --door-dir DIR (or more)"},
        {{"--hub", "--netmail", "m", "--list"}, "vornapp: --hub needs --segment FILE"},
        {{"--hub", "--netmail", "m", "--segment", "s", "--outbound", "o"},
         "vornapp: --hub needs --binkd-nodes FILE to assign"},
        {{"--hub", "--netmail", "m", "--segment", "s", "--binkd-nodes", "n"},
         "vornapp: --hub needs --outbound DIR (the hub's outbound) to assign"},
        {{"--hub", "--netmail", "m", "--segment", "s", "--list", "--assign", "x", "5"},
         "vornapp: option '--list' goes without --assign"},
        {{"--hub", "--netmail", "m", "--segment", "s", "--list", "--flags", "IBN"},
         "vornapp: option '--flags' goes with --assign"},
        {{"--hub", "--netmail", "m", "--segment", "s", "--list", "--domain", "a b"},
         "vornapp: --domain takes a binkd domain (letters, digits, - and _), not 'a b'"},
        {{"--hub", "--netmail", "m", "--assign", "x"},
         "vornapp: option '--assign' needs an application's id and a node number"},
        {{"--hub", "--netmail", ""}, "vornapp: option '--netmail' needs a name"},
        {{"--jam", "b"}, "vornapp: option '--jam' is for the hub's mode (--hub)"},
    };
    // The expectations do not stop the test, so one run reports each case that differs, named by
    // its expected text.
    for (const Case& c : cases) {
        Parsed parsed = Parse(c.Args);
        EXPECT_FALSE(parsed.Ok) << c.Said;
        EXPECT_EQ(parsed.Said, c.Said);
    }
}

}  // namespace
