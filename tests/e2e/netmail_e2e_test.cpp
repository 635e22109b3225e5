// The application as netmail, judged by the real FTN programs: the
// applicant's vornapp queues it in binkd's outbound, binkd carries it to a
// hub binkd on 127.0.0.1, and crashmail tosses it into the hub's *.MSG
// netmail folder; a door's vornapp drops it straight in crashmail's inbound.
// What arrives must be what was saved, under the right names and kludges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netmail_e2e.h"

namespace {

using namespace netmail_e2e;

TEST_F(NetmailE2e, TheApplicationReachesTheHubsNetmailFolder) {
    RunApplicant(1, judges.Outbound());
    EXPECT_EQ(line, "vornapp: netmail queued: the application from Alex Sampleton at 77:3640/9999 to Zarin at "
                    "77:3640/1 in " + OutFile() + "; poll the hub with your mailer to send it");
    ASSERT_TRUE(Exists(OutFile()));
    EXPECT_EQ(FolderNames(judges.Outbound()), std::vector<std::string>{"0e380001.out"});
    // What travels, and what the judges said of it, in the test's output.
    std::cout << "[ packet   ] " << OutFile() << "\n" << HexDump(FileBytes(OutFile()));

    std::string why;
    ASSERT_TRUE(judges.Poll(why)) << why;
    ASSERT_TRUE(judges.Toss(why)) << why;
    std::cout << judges.Logs();
    std::vector<TossedMessage> netmail = judges.Netmail();
    ASSERT_EQ(netmail.size(), 1u) << judges.Logs();
    ExpectApplicationNetmail(netmail[0], "Alex Sampleton", "77:3640/9999");
    // The file as saved, box characters and all, with CR line ends.
    EXPECT_EQ(netmail[0].Body, AsNetmailBody(SavedFile()));
    EXPECT_NE(netmail[0].Body.find("\xda\xc4\xc4"), std::string::npos);
}

TEST_F(NetmailE2e, MailAlreadyWaitingAndTwoSavesAllArrive) {
    // A netmail the sysop's tosser queued for the hub earlier.
    QueueEarlierNetmail("an earlier letter\n");
    RunApplicant(2, judges.Outbound());
    EXPECT_NE(line.find("2 applications from Alex Sampleton"), std::string::npos) << line;
    EXPECT_NE(line.find("(added to the mail already waiting)"), std::string::npos) << line;

    std::string why;
    ASSERT_TRUE(judges.Poll(why)) << why;
    ASSERT_TRUE(judges.Toss(why)) << why;
    std::vector<TossedMessage> netmail = judges.Netmail();
    ASSERT_EQ(netmail.size(), 3u) << judges.Logs();
    EXPECT_EQ(netmail[0].Subject, "earlier");
    EXPECT_NE(netmail[0].Body.find("an earlier letter"), std::string::npos);
    ExpectApplicationNetmail(netmail[1], "Alex Sampleton", "77:3640/9999");
    ExpectApplicationNetmail(netmail[2], "Alex Sampleton", "77:3640/9999");
    EXPECT_NE(Kludge(netmail[1], "MSGID:"), Kludge(netmail[2], "MSGID:"));
    EXPECT_EQ(netmail[2].Body, AsNetmailBody(SavedFile()));
}

// With a session password on both sides the session is secure and the
// packet lands in the hub's secure inbound, where crashmail tosses it.
TEST(NetmailSecure, APasswordedSessionDeliversToTheSecureInbound) {
    FtnJudges judges;
    std::string why;
    ASSERT_TRUE(judges.Start(why, "Harbor77")) << why;
    const std::string directory = MakeTempDirectory();
    PtyTerminal term;
    PtyOptions options = VornappOptions(80, 25, directory);
    options.Args = {"--outbound", judges.Outbound()};
    ASSERT_TRUE(StartAtMainMenu(term, options, Timeout, &why)) << why;
    ASSERT_TRUE(FillSaveAndLeave(term, 1, directory + "/Alex.APP"));
    ExitResult end = term.WaitForExit(Timeout);
    ASSERT_TRUE(end.Exited);
    EXPECT_EQ(end.Code, 0);
    ASSERT_TRUE(judges.Poll(why)) << why;
    EXPECT_TRUE(FolderNames(judges.HubInbound()).empty());
    ASSERT_EQ(FolderNames(judges.HubSecureInbound()).size(), 1u) << judges.Logs();
    EXPECT_NE(FileBytes(judges.Root() + "/hub/binkd.log").find("pwd protected session"), std::string::npos);
    ASSERT_TRUE(judges.Toss(why, judges.HubSecureInbound())) << why;
    std::vector<TossedMessage> netmail = judges.Netmail();
    ASSERT_EQ(netmail.size(), 1u) << judges.Logs();
    ExpectApplicationNetmail(netmail[0], "Alex Sampleton", "77:3640/9999");
}

// Modes: a waiting .out private to the tosser's user stays so, and his,
// after vornapp adds to it; a new .out and a door's packet are made 0600
// through the umask, 0660 in a set-group-ID folder.
TEST_F(NetmailE2e, ModesAndOwnersAreKept) {
    QueueEarlierNetmail("an earlier letter\n");
    ASSERT_EQ(chmod(OutFile().c_str(), 0600), 0);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(OutFile().c_str(), 65534, 65534), 0);
    }
    RunApplicant(1, judges.Outbound());
    struct stat st {};
    ASSERT_EQ(stat(OutFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    if (root) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }
    std::cout << "[ modes    ] " << LsLine(OutFile());
    std::string why;
    ASSERT_TRUE(judges.Poll(why)) << why;
    EXPECT_FALSE(Exists(OutFile()));

    // A new .out, in a set-group-ID outbound and in a plain one. (The
    // command is built piece by piece: GCC 12 warns falsely of overlapping
    // copies in the one long sum.)
    std::string queue = "'";
    queue += VornappPath();
    queue += "' --outbound '";
    queue += judges.Outbound();
    queue += "' --queue '";
    queue += directory;
    queue += "/Alex.APP' 2>/dev/null";
    ASSERT_EQ(chmod(judges.Outbound().c_str(), 02775), 0);
    ASSERT_EQ(std::system(queue.c_str()), 0);
    ASSERT_EQ(stat(OutFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0660u & ~CurrentUmask());
    ASSERT_TRUE(judges.Poll(why)) << why;
    ASSERT_EQ(chmod(judges.Outbound().c_str(), 0755), 0);
    ASSERT_EQ(std::system(queue.c_str()), 0);
    ASSERT_EQ(stat(OutFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u & ~CurrentUmask());
    std::cout << "[ modes    ] " << LsLine(OutFile());
}

TEST_F(NetmailE2e, AFullOutboundLeavesTheWaitingMailWhole) {
    // A waiting .out bigger than the files vornapp may write: its new
    // content cannot be written, as on a full disk.
    QueueEarlierNetmail(std::string(150000, 'x') + "\n");
    const std::string before = FileBytes(OutFile());
    ASSERT_GT(before.size(), 150000u);
    RunApplicant(1, judges.Outbound(), {"/bin/sh", "-c", "trap '' XFSZ; exec prlimit --fsize=100000 \"$@\"", "sh"});
    EXPECT_EQ(line.rfind("vornapp: no netmail queued for Zarin at 77:3640/1: cannot write ", 0), 0u) << line;
    EXPECT_EQ(FolderNames(judges.Outbound()), std::vector<std::string>{"0e380001.out"});
    EXPECT_TRUE(FileBytes(OutFile()) == before) << "the waiting .out changed";
    EXPECT_NE(SavedFile().find("Sincerely"), std::string::npos);
}

TEST_F(NetmailE2e, AnOutboundGoneBeforeTheSaveQueuesNothing) {
    const std::string outbound = judges.Root() + "/gone";
    std::filesystem::create_directory(outbound);
    PtyOptions options = VornappOptions(80, 25, directory);
    options.Args = {"--outbound", outbound};
    std::string why;
    ASSERT_TRUE(StartAtMainMenu(term, options, Timeout, &why)) << why;
    std::filesystem::remove(outbound);
    ASSERT_TRUE(FillSaveAndLeave(term, 1, directory + "/Alex.APP"));
    end = term.WaitForExit(Timeout);
    EXPECT_EQ(end.Code, 0);
    line = EndLine(term.Output(), "vornapp: ");
    EXPECT_EQ(line.rfind("vornapp: no netmail queued for Zarin at 77:3640/1: cannot make ", 0), 0u) << line;
    EXPECT_FALSE(Exists(outbound));
    EXPECT_NE(SavedFile().find("Sincerely"), std::string::npos);
}

TEST(NetmailStartUp, ABadOutboundIsRefusedBeforeAnythingShows) {
    const std::string directory = MakeTempDirectory();
    WriteFile(directory + "/a file", "x");
    struct Case {
        const char* What;
        std::string Folder;
        const char* Why;
    } const cases[] = {
        {"missing", directory + "/missing", "No such file or directory"},
        {"a file", directory + "/a file", "not a folder"},
        {"not writable", "/proc", "cannot make a file in it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string out = directory + "/stdout", err = directory + "/stderr";
        std::string command;
        for (const std::string& part : {std::string("'"), VornappPath(), std::string("' --outbound '"), c.Folder,
                                        std::string("' </dev/null >'"), out, std::string("' 2>'"), err,
                                        std::string("'")})
            command += part;
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
        EXPECT_EQ(FileBytes(out), "");
        std::string said = FileBytes(err);
        EXPECT_EQ(said, "vornapp: --outbound '" + c.Folder + "' will not do: " +
                            said.substr(said.find("will not do: ") + 13));
        EXPECT_NE(said.find(c.Why), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

// On the ANSI-BBS link too the last word comes once the terminal is given
// back, after everything the program drew; without a save it says so.
TEST(NetmailEndLine, ComesLastOnAnAnsiBbsTerminal) {
    const std::string outbound = MakeTempDirectory();
    PtyTerminal term;
    PtyOptions options = VornappOptions();
    options.Args = {"--ansi-bbs", "--outbound", outbound};
    ASSERT_TRUE(term.Start(options)) << term.Error();
    ASSERT_TRUE(term.WaitUntil([&] { return term.Output().find("continue!") != std::string::npos; }, Timeout));
    term.SendKey(PtyKey::Enter);
    // The menu's last entry drawn: the intro's fade is over.
    ASSERT_TRUE(term.WaitUntil([&] { return term.Output().find("Quit") != std::string::npos; }, Timeout));
    term.SendKey(PtyKey::Escape);
    ExitResult end = term.WaitForExit(Timeout);
    ASSERT_TRUE(end.Exited);
    EXPECT_EQ(end.Code, 0);
    const std::string line = "vornapp: no netmail queued for Zarin at 77:3640/1: no application was saved";
    const std::string& out = term.Output();
    size_t at = out.rfind(line);
    ASSERT_NE(at, std::string::npos) << out.substr(out.size() > 300 ? out.size() - 300 : 0);
    EXPECT_EQ(out.find('\033', at), std::string::npos) << "drawn after the line";
    EXPECT_TRUE(FolderNames(outbound).empty());
}

// An inbound gone by the time of the save: nothing dropped, and the sysop
// reads so on standard error as well as in the log.
TEST_F(NetmailE2e, ADoorsPacketNotDroppedIsSaidOnStandardError) {
    const std::string inbound = judges.Root() + "/door-inbound";
    std::filesystem::create_directory(inbound);
    BbsOptions options;
    options.Directory = directory;
    options.DropFile = DoorDropFile(2, options.SocketFd);
    options.Args = {"--door32", "DOOR32.SYS", "--inbound", inbound, "--log", "door.log"};
    BbsClient door;
    ASSERT_TRUE(door.Start(options)) << door.Error();
    ASSERT_TRUE(door.WaitUntil([&] { return IntroPromptShown(door); }, Timeout)) << DescribeScreen(door);
    std::filesystem::remove(inbound);
    door.Send("\r");
    ASSERT_TRUE(WaitForMainMenu(door, Timeout)) << DescribeScreen(door);
    ASSERT_TRUE(FillSaveAndLeave(door, 1, directory + "/42/Alex.APP"));
    ExitResult ended = door.WaitForExit(Timeout);
    ASSERT_TRUE(ended.Exited) << door.Stderr();
    EXPECT_EQ(ended.Code, 0);
    const std::string said = "the caller's application was not dropped as netmail in " + inbound + ": cannot write ";
    EXPECT_EQ(door.Stderr().rfind("vornapp: " + said, 0), 0u) << door.Stderr();
    EXPECT_EQ(std::count(door.Stderr().begin(), door.Stderr().end(), '\n'), 1) << door.Stderr();
    std::string log = FileBytes(directory + "/door.log");
    EXPECT_NE(log.find("netmail not dropped: cannot write " + inbound + "/vornapp-"), std::string::npos) << log;
    EXPECT_NE(FileBytes(directory + "/42/Alex.APP").find("Sincerely"), std::string::npos);
}

TEST_F(NetmailE2e, TheDoorDropsTheApplicationInTheTossersInbound) {
    const std::string inbound = judges.Root() + "/door-inbound";
    std::filesystem::create_directory(inbound);
    BbsOptions options;
    options.Directory = directory;
    options.DropFile = DoorDropFile(2, options.SocketFd);
    options.Args = {"--door32", "DOOR32.SYS", "--inbound", inbound, "--log", "door.log",
                    "--flag", directory + "/fidoin.now"};
    BbsClient door;
    ASSERT_TRUE(door.Start(options)) << door.Error();
    ASSERT_TRUE(door.WaitUntil([&] { return IntroPromptShown(door); }, Timeout)) << DescribeScreen(door);
    door.Send("\r");
    ASSERT_TRUE(WaitForMainMenu(door, Timeout)) << DescribeScreen(door);
    ASSERT_TRUE(FillSaveAndLeave(door, 1, directory + "/42/Alex.APP"));
    ExitResult ended = door.WaitForExit(Timeout);
    ASSERT_TRUE(ended.Exited) << door.Stderr();
    EXPECT_EQ(ended.Code, 0);

    std::vector<std::string> packets = FolderNames(inbound);
    ASSERT_EQ(packets.size(), 1u);
    struct stat st {};
    ASSERT_EQ(stat((inbound + "/" + packets[0]).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u & ~CurrentUmask());
    std::cout << "[ modes    ] " << LsLine(inbound + "/" + packets[0]);
    EXPECT_EQ(packets[0].size(), 12u);
    EXPECT_EQ(packets[0].substr(8), ".pkt");
    EXPECT_TRUE(Exists(directory + "/fidoin.now"));
    std::string log = FileBytes(directory + "/door.log");
    std::string endLine = log.substr(log.rfind("end: status 0 ("));
    EXPECT_NE(endLine.find(", record 42, netmail to Zarin in " + inbound + ": " + packets[0]), std::string::npos)
        << endLine;

    std::string why;
    ASSERT_TRUE(judges.Toss(why, inbound)) << why;
    std::vector<TossedMessage> netmail = judges.Netmail();
    ASSERT_EQ(netmail.size(), 1u) << judges.Logs();
    ExpectApplicationNetmail(netmail[0], "Alex Sampleton", "77:3640/1");
    const std::string saved = FileBytes(directory + "/42/Alex.APP");
    const std::string& body = netmail[0].Body;
    size_t first = body.find('\r');
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(body.substr(0, 26), "Saved by the door on node ");
    EXPECT_EQ(body.substr(first - 24, 24), "record 42 as 42/Alex.APP") << body.substr(0, first);
    EXPECT_EQ(body.substr(first + 1), AsNetmailBody(saved));
}

}  // namespace
