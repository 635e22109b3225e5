// The hub's mode for scripts, run in-process on folders made by the test:
// a netmail folder of stored messages, a door's folder of caller records.
#include "hub/hub_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "answers/answers.h"
#include "appfile/application_file.h"
#include "appfile/checked_file.h"
#include "appfile/nodelist.h"
#include "hub/session_password.h"
#include "hub_folders.h"
#include "jam_bytes.h"
#include "netmail/outbound.h"

namespace {

// Each row is id, arrival time, BBS, sysop and state, parted by tabs. 2.msg has another subject
// and gets no row, and the five-byte 4.msg is named on the error stream while the status stays 0,
// so one broken file does not fail the list.
TEST_F(HubCommandTest, ListsTheRequestsNewestFirst) {
    command.List = true;
    command.Sources.DoorDir = In("door");
    Outcome run = Do(command);
    EXPECT_EQ(run.Status, 0) << run.Err;
    // The fixture sets no time for the door record, so its 16 characters ("2027-01-05 10:00" is
    // that long) are copied from the output itself, starting after the 8 characters of "door:42"
    // and its tab. The row's place and its other columns are still compared exactly.
    std::string door = "door:42\t" + run.Out.substr(run.Out.find("door:42\t") + 8, 16);
    EXPECT_EQ(run.Out, "msg:3.msg\t2027-01-05 10:00\t(not a vornapp letter)\tCy Plain\tnew\n" + door +
                           "\tDoor Side\tDee Sampleton\tnew\n"
                           "77:3640/9999 6e1f2a3b\t2027-01-04 09:15\tThe Quiet Harbor\tAlex Sampleton\tnew\n");
    EXPECT_EQ(run.Err, "vornapp: left out " + In("netmail/4.msg") + ": too short for a stored message (5 bytes)\n");
}

// A JAM base beside the folder: its requests listed with the rest, the
// same message in both listed once, another subject and a deleted request
// left out, and one without a MSGID named by its number.
TEST_F(HubCommandTest, AJamBaseIsListedBesideTheFolder) {
    std::string texts;
    // Appends a letter to the text file being built and returns its offset and length. The offset
    // is taken before the append and the length after it, since dropping the line feeds makes the
    // stored text shorter than the letter.
    auto text = [&](const std::string& letter) {
        const uint32_t at = static_cast<uint32_t>(texts.size());
        for (char ch : letter)
            if (ch != '\n') texts += ch;
        return std::pair<uint32_t, uint32_t>(at, static_cast<uint32_t>(texts.size()) - at);
    };
    // An empty msgid leaves subfield 4 out altogether instead of writing it with no data. That is
    // how message 2 comes to be listed as "jam:2".
    auto fields = [](const std::string& from, const std::string& subject, const std::string& msgid) {
        std::string f = JamSubfield(2, from) + JamSubfield(3, "Zarin") + JamSubfield(6, subject) +
                        JamSubfield(0, "77:3640/9999") + JamSubfield(1, "77:3640/1");
        return msgid.empty() ? f : f + JamSubfield(4, msgid);
    };
    // The same application and MSGID as 1.msg in the netmail folder, so the merged list must show
    // it once, under the MSGID and not as "jam:1".
    const auto alex = text(Letter(Applicant("The Quiet Harbor", "Alex")));
    const auto eve = text(Letter(Applicant("Eve's Place", "Eve")));
    const std::string request = "Vorn Net node number request";
    std::filesystem::create_directory(In("jam"));
    // Messages 2, 3 and 4 share Eve's text and differ in subject, attribute and MSGID, so what
    // keeps 3 and 4 off the list can be found in their headers alone.
    PutFile(In("jam/netmail.jhr"),
            JamBaseHeader() + JamHeader(1, 0, alex.first, alex.second,
                                        fields("Alex Sampleton", request, "77:3640/9999 6e1f2a3b")) +
                JamHeader(2, 0, eve.first, eve.second, fields("Eve Sampleton", request, "")) +
                JamHeader(3, 0, eve.first, eve.second, fields("Eve Sampleton", "Hello", "77:3640/9999 00000003")) +
                JamHeader(4, JamDeleted, eve.first, eve.second, fields("Eve Sampleton", request, "77:3640/9999 4")));
    PutFile(In("jam/netmail.jdt"), texts);
    command.List = true;
    command.Sources.Jam = In("jam/netmail");
    Outcome run = Do(command);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "msg:3.msg\t2027-01-05 10:00\t(not a vornapp letter)\tCy Plain\tnew\n"
                       "jam:2\t2027-01-04 09:27\tEve's Place\tEve Sampleton\tnew\n"
                       "77:3640/9999 6e1f2a3b\t2027-01-04 09:15\tThe Quiet Harbor\tAlex Sampleton\tnew\n");
    // Assign works on a copy of `command`, so a List left set here would ask for both modes in one
    // run.
    command.List = false;
    Outcome assign = Assign("jam:2", "6");
    EXPECT_EQ(assign.Status, 0) << assign.Err;
    command.List = true;
    EXPECT_NE(FileText(In("nodelist/vornnet.seg")).find(",6,Eve's_Place,Millbrook_TX,Eve_Sampleton,"), std::string::npos);
    // The application is still in the JAM base after the assignment. What changes is its last
    // column, from "new" to "node 6", found again under the id "jam:2".
    EXPECT_NE(Do(command).Out.find("jam:2\t2027-01-04 09:27\tEve's Place\tEve Sampleton\tnode 6\n"), std::string::npos);
}

// Follows one assignment through its outputs: the password on the output stream, the segment line,
// the binkd node line, the answered record and the reply packet. The same password must come out
// on the first and the third, and stay out of the packet.
TEST_F(HubCommandTest, AnAssignmentWritesEveryFileAndTheHeldReply) {
    Outcome run = Assign("77:3640/9999 6e1f2a3b", "5", "IBN,INA:bbs.example.org");
    ASSERT_EQ(run.Status, 0) << run.Err;
    // Eight password characters and a newline, nothing else, so a script can take the output as it
    // is.
    ASSERT_EQ(run.Out.size(), 9u) << run.Out;
    const std::string password = run.Out.substr(0, 8);
    EXPECT_EQ(password.find_first_not_of(PasswordAlphabet), std::string::npos);
    std::string segment = FileText(In("nodelist/vornnet.seg"));
    // Cuts out the last line of the segment. The search starts three bytes before the end and runs
    // backwards to a line end followed by a comma; adding 2 steps over that line end, so the text
    // compared begins at the comma. The letter's own flags CM,XA come before the extra ones.
    EXPECT_EQ(segment.substr(segment.rfind("\r\n,", segment.size() - 3) + 2),
              ",5,The_Quiet_Harbor,Millbrook_TX,Alex_Sampleton,1-214-555-2000,9600,CM,XA,IBN,INA:bbs.example.org\r\n");
    EXPECT_EQ(FileText(In("nodelist/nodes.cfg")), "node 77:3640/5@vornnet - " + password + "\n");
    std::string answered = FileText(In("nodelist/vornnet.seg.answered"));
    // 24 characters are the 21 of the id, a tab, the 5 and a tab. The date behind them depends on
    // the day of the run and is not compared.
    EXPECT_EQ(answered.substr(0, 24), "77:3640/9999 6e1f2a3b\t5\t");
    // The packet is named after the applicant's temporary address in hex: net 3640 is 0e38 and
    // node 9999 is 270f. The new node 5 appears inside the reply, not in the file's name.
    std::string hut = FileText(In("outbound/0e38270f.hut"));
    ASSERT_GT(hut.size(), 58u);
    EXPECT_NE(hut.find("Alex Sampleton"), std::string::npos);
    EXPECT_NE(hut.find("Re: Vorn Net node number request"), std::string::npos);
    EXPECT_NE(hut.find("\x01REPLY: 77:3640/9999 6e1f2a3b\r"), std::string::npos);
    EXPECT_NE(hut.find("node 77:3640/5."), std::string::npos);
    EXPECT_EQ(hut.find(password), std::string::npos) << "the password is not in the reply by default";
    // With the password kept out, the reply has to say how it will reach the applicant. The number
    // is his voice line, ending in 1000, not the BBS line ending in 2000 that went into the
    // segment.
    EXPECT_NE(hut.find("by telephone, at 1-214-555-1000"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(In("nodelist/vornnet.seg.lock")));
    EXPECT_NE(run.Err.find("77:3640/5 given to Alex Sampleton"), std::string::npos) << run.Err;

    // The list shows it; the same application gets no second number.
    HubCommand list = command;
    // List is set on a copy, because `command` is used again for the second assignment below.
    list.List = true;
    EXPECT_NE(Do(list).Out.find("Alex Sampleton\tnode 5\n"), std::string::npos);
    // Taken after the first assignment, so it holds the files that one wrote. Number 6 is free,
    // and the refusal therefore comes from the application's answered state and not from the
    // number.
    auto before = Files();
    run = Assign("77:3640/9999 6e1f2a3b", "6");
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err, "vornapp: 6 not given to Alex Sampleton: it was answered already: node 5\n");
    EXPECT_EQ(Files(), before);
}

// A refusal is status 2, one line on the error stream, nothing on the output stream and the same
// files with the same bytes as before.
TEST_F(HubCommandTest, RefusalsTouchNothing) {
    // 0 and 32768 lie just outside the range 1 to 32767, while 9999, 1 and 7 lie inside it and are
    // refused for what they already stand for. The last id differs from a real one in its final
    // digit, c for b, so a near match must not be taken.
    struct Case {
        const char* Id;
        const char* Node;
        const char* Flags;
        const char* Said;
    } const cases[] = {
        {"77:3640/9999 6e1f2a3b", "9999", "", "9999 is the number every applicant uses until he has his own"},
        {"77:3640/9999 6e1f2a3b", "1", "", "1 is the hub's own number"},
        {"77:3640/9999 6e1f2a3b", "7", "", "7 is already in "},
        {"77:3640/9999 6e1f2a3b", "0", "", "a node number is 1 to 32767"},
        {"77:3640/9999 6e1f2a3b", "32768", "", "a node number is 1 to 32767"},
        {"77:3640/9999 6e1f2a3b", "5", "IBN INA", "the flags must be printable ASCII without blanks"},
        {"77:3640/9999 6e1f2a3b", "5x", "", "'5x' is not a node number"},
        {"77:3640/9999 6e1f2a3c", "5", "", "no application '77:3640/9999 6e1f2a3c'"},
    };
    // One snapshot serves the whole loop: a case that wrote something would also spoil the
    // comparison for those after it.
    const auto before = Files();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Node);
        Outcome run = Assign(c.Id, c.Node, c.Flags);
        EXPECT_EQ(run.Status, 2);
        EXPECT_NE(run.Err.find(c.Said), std::string::npos) << run.Err;
        EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(Files(), before);
    }
}

// Both halves expect status 1, for work that could not be carried out, where a refused request
// gives 2. In both, the other files must be left as they were although they could have been
// written.
TEST_F(HubCommandTest, AHeldOutboundNodeOrAnUnwritableFileChangesNothing) {
    // The busy file has the same hex stem as the reply's packet, so it holds the very node the
    // reply is meant for. The fixture sets the busy wait to 0, so the run gives up without delay.
    PutFile(In("outbound/0e38270f.bsy"), "binkd 1\n");
    const auto before = Files();
    Outcome run = Assign("77:3640/9999 6e1f2a3b", "5");
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("0e38270f.bsy is held by another program"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(Files(), before);
    // With the busy file gone, a failure in the second half can come from the locked folder and
    // not from the outbound.
    std::filesystem::remove(In("outbound/0e38270f.bsy"));

    // The node file's folder cannot take a new file.
    std::filesystem::create_directory(In("locked"));
    command.Files.BinkdNodes = In("locked/nodes.cfg");
    chmod(In("locked").c_str(), 0555);
    // A fresh snapshot, since the first still contains the busy file. Mode 0555 keeps reading and
    // searching allowed, so Files can still walk the folder.
    const auto before2 = Files();
    run = Assign("77:3640/9999 6e1f2a3b", "5");
    // Write permission is given back right after the run, before the checks and before TearDown
    // removes the tree.
    chmod(In("locked").c_str(), 0755);
    // Root is not held back by permission bits, so for root the assignment may succeed and there
    // is nothing to check.
    if (geteuid() != 0) {
        EXPECT_EQ(run.Status, 1) << run.Err;
        EXPECT_EQ(Files(), before2);
    }
}

// Neither source has what the first application had: 3.msg has no answers and no MSGID, and the
// door record is not a message at all, so its reply goes to a file instead of a packet.
TEST_F(HubCommandTest, APlainLetterAndADoorRecordAreAnsweredToo) {
    Outcome run = Assign("msg:3.msg", "8");
    ASSERT_EQ(run.Status, 0) << run.Err;
    std::string segment = FileText(In("nodelist/vornnet.seg"));
    EXPECT_NE(segment.find("\r\n,8,Unknown,Unknown,Cy_Plain,-Unpublished-,300\r\n"), std::string::npos) << segment;
    std::string hut = FileText(In("outbound/0e38270f.hut"));
    EXPECT_NE(hut.find("Hello Cy Plain,"), std::string::npos);
    EXPECT_EQ(hut.find("REPLY:"), std::string::npos) << "no MSGID to answer";

    // The door's folder is set twice because it is used in two ways: Sources is where the record
    // is read and Files is where the answer is written.
    command.Sources.DoorDir = In("door");
    command.Files.DoorDir = In("door");
    run = Assign("door:42", "9");
    ASSERT_EQ(run.Status, 0) << run.Err;
    // The answer lies beside Dee.APP under the same base name, with .ANS for its ending.
    std::string answer = FileText(In("door/42/Dee.ANS"));
    EXPECT_EQ(answer.rfind("Hello Dee,\r\n\r\nWelcome to Vorn Net: your system is node 77:3640/9.\r\n", 0), 0u)
        << answer;
    EXPECT_NE(FileText(In("nodelist/vornnet.seg.answered")).find("door:42\t9\t"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(HubCommandTest, AMissingFolderIsRefusedBeforeAnythingIsRead) {
    struct Case {
        const char* What;
        HubCommand Command;
        std::string Said;
    };
    // Five copies of one working command, each then given a single bad folder or base, so the
    // message can be blamed on that setting alone.
    HubCommand netmail = command, door = command, outbound = command, jam = command, jamFolder = command;
    netmail.List = true;
    netmail.Sources.Netmail = In("missing");
    door.List = true;
    door.Sources.DoorDir = In("missing");
    // No id and no node number are set, yet the folder is what gets reported: it is checked before
    // the assignment's own arguments.
    outbound.Assign = true;
    outbound.Files.Outbound = In("missing");
    jam.List = true;
    jam.Sources.Jam = In("missing");
    // A folder where the base's files would be is no base.
    std::filesystem::create_directories(In("base.jhr"));
    jamFolder.List = true;
    jamFolder.Sources.Jam = In("base");
    const Case cases[] = {
        {"netmail", netmail, "vornapp: --netmail '" + In("missing") + "' will not do: "},
        {"door", door, "vornapp: --door-dir '" + In("missing") + "' will not do: "},
        {"outbound", outbound, "vornapp: --outbound '" + In("missing") + "' will not do: "},
        {"jam", jam, "vornapp: --jam '" + In("missing") + "' will not do: " + In("missing") + ".jhr: "},
        {"jam folder", jamFolder, "vornapp: --jam '" + In("base") + "' will not do: " + In("base") + ".jhr is not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Outcome run = Do(c.Command);
        EXPECT_EQ(run.Status, 2);
        // Only the beginning is compared, as in several cases the rest is the reason given for
        // that path.
        EXPECT_EQ(run.Err.rfind(c.Said, 0), 0u) << run.Err;
        EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
        EXPECT_EQ(run.Out, "");
    }
}

}  // namespace
