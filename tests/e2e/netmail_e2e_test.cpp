// The application as netmail, judged by the real FTN programs: the
// applicant's vornapp queues it in binkd's outbound, binkd carries it to a
// hub binkd on 127.0.0.1, and crashmail tosses it into the hub's *.MSG
// netmail folder; a door's vornapp drops it straight in crashmail's inbound.
// What arrives must be what was saved, under the right names and kludges.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "applicant_save.h"
#include "bbs_client.h"
#include "ftn_judges.h"
#include "typical_answers.h"
#include "vornapp_session.h"

namespace {

constexpr int Timeout = 30000;
const char* const Subject = "Vorn Net node number request";

// Sixteen bytes a line, in hex and as text.
std::string HexDump(const std::string& bytes) {
    std::string dump;
    char piece[24];
    for (size_t line = 0; line < bytes.size(); line += 16) {
        std::snprintf(piece, sizeof piece, "%04zx ", line);
        dump += piece;
        std::string text;
        for (size_t i = line; i < line + 16; ++i) {
            if (i < bytes.size()) {
                auto byte = static_cast<unsigned char>(bytes[i]);
                std::snprintf(piece, sizeof piece, " %02x", byte);
                text += byte >= 32 && byte < 127 ? static_cast<char>(byte) : '.';
            } else {
                std::snprintf(piece, sizeof piece, "   ");
            }
            dump += piece;
        }
        dump += "  " + text + "\n";
    }
    return dump;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The one line vornapp wrote at its end, from the terminal's output.
std::string EndLine(const std::string& output, const std::string& start) {
    size_t at = output.rfind(start);
    if (at == std::string::npos) return {};
    size_t end = output.find_first_of("\r\n", at);
    return output.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::string Kludge(const TossedMessage& message, const std::string& start) {
    for (const std::string& kludge : message.Kludges)
        if (kludge.rfind(start, 0) == 0) return kludge;
    return {};
}

// What every application netmail carries, from `fromAddress`.
void ExpectApplicationNetmail(const TossedMessage& message, const std::string& fromName,
                              const std::string& fromAddress) {
    SCOPED_TRACE(message.File);
    EXPECT_EQ(message.From, fromName);
    EXPECT_EQ(message.To, "Zarin");
    EXPECT_EQ(message.Subject, Subject);
    EXPECT_TRUE(message.Attribute & 0x0001) << "not Private: " << message.Attribute;
    ASSERT_GE(message.Kludges.size(), 5u);
    EXPECT_EQ(message.Kludges[0], "INTL 77:3640/1 " + fromAddress);
    std::string msgid = message.Kludges[1];
    EXPECT_EQ(msgid.rfind("MSGID: " + fromAddress + " ", 0), 0u) << msgid;
    std::string serial = msgid.substr(msgid.rfind(' ') + 1);
    EXPECT_EQ(serial.size(), 8u) << msgid;
    EXPECT_EQ(serial.find_first_not_of("0123456789abcdef"), std::string::npos) << msgid;
    EXPECT_EQ(message.Kludges[2], std::string("PID: vornapp ") + VORNAPP_EXPECTED_VERSION);
    EXPECT_EQ(message.Kludges[3], TzutcKludgeNow());
    EXPECT_EQ(message.Kludges[4], "CHRS: CP437 2");
}

class NetmailE2e : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(judges.Start(why)) << why;
        directory = MakeTempDirectory();
        ASSERT_FALSE(directory.empty());
    }

    // vornapp in a pty with --outbound, through `saves` saves, to its end.
    void RunApplicant(int saves, const std::string& outbound, std::vector<std::string> wrapper = {}) {
        PtyOptions options = VornappOptions(80, 25, directory);
        options.Args = {"--outbound", outbound};
        if (!wrapper.empty()) {
            wrapper.push_back(options.Program);
            for (const std::string& arg : options.Args) wrapper.push_back(arg);
            options.Program = wrapper[0];
            options.Args.assign(wrapper.begin() + 1, wrapper.end());
        }
        std::string why;
        ASSERT_TRUE(StartAtMainMenu(term, options, Timeout, &why)) << why;
        ASSERT_TRUE(FillSaveAndLeave(term, saves, directory + "/Alex.APP"));
        end = term.WaitForExit(Timeout);
        ASSERT_TRUE(end.Exited) << DescribeScreen(term);
        EXPECT_EQ(end.Code, 0);
        line = EndLine(term.Output(), "vornapp: ");
    }

    // A packet crashmail's crashwrite makes, from the sysop to the hub,
    // waiting as the hub's .out.
    void QueueEarlierNetmail(const std::string& text) {
        const std::string made = judges.Root() + "/made";
        std::filesystem::create_directory(made);
        WriteFile(made + "/text", text);
        ASSERT_EQ(std::system(("crashwrite DIR '" + made + "' FROMNAME Sysop FROMADDR 77:3640/9999 TONAME Zarin " +
                               "TOADDR 77:3640/1 SUBJECT earlier TEXT '" + made + "/text' >/dev/null")
                                  .c_str()),
                  0);
        std::vector<std::string> packets;
        for (const std::string& name : FolderNames(made))
            if (name != "text") packets.push_back(name);
        ASSERT_EQ(packets.size(), 1u);
        std::filesystem::rename(made + "/" + packets[0], OutFile());
    }

    std::string SavedFile() const { return FileBytes(directory + "/Alex.APP"); }
    std::string OutFile() const { return judges.Outbound() + "/0e380001.out"; }

    FtnJudges judges;
    std::string directory;
    PtyTerminal term;
    ExitResult end;
    std::string line;
};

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

TEST_F(NetmailE2e, ABusyNodeOrAFailingOutboundQueuesNothingAndKeepsTheFile) {
    // Someone holds the hub's flow files for the whole run.
    WriteFile(judges.Outbound() + "/0e380001.bsy", "binkd 1\n");
    RunApplicant(1, judges.Outbound());
    EXPECT_EQ(line.rfind("vornapp: no netmail queued for Zarin at 77:3640/1: ", 0), 0u) << line;
    EXPECT_NE(line.find("0e380001.bsy is held by another program"), std::string::npos) << line;
    EXPECT_EQ(FolderNames(judges.Outbound()), std::vector<std::string>{"0e380001.bsy"});
    EXPECT_EQ(FileBytes(judges.Outbound() + "/0e380001.bsy"), "binkd 1\n");
    EXPECT_NE(SavedFile().find("Sincerely"), std::string::npos);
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

TEST_F(NetmailE2e, TheDoorDropsTheApplicationInTheTossersInbound) {
    const std::string inbound = judges.Root() + "/door-inbound";
    std::filesystem::create_directory(inbound);
    BbsOptions options;
    options.Directory = directory;
    options.DropFile = DoorDropFile(2, options.SocketFd);
    options.Args = {"--door32", "DOOR32.SYS", "--inbound", inbound, "--log", "door.log"};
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
    EXPECT_EQ(packets[0].size(), 12u);
    EXPECT_EQ(packets[0].substr(8), ".pkt");
    std::string log = FileBytes(directory + "/door.log");
    std::string endLine = log.substr(log.rfind("end: status 0, "));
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
