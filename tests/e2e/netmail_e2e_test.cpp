// The application as netmail, judged by the real FTN programs: the
// applicant's vornapp queues it in binkd's outbound, binkd carries it to a
// hub binkd on 127.0.0.1, and crashmail tosses it into the hub's *.MSG
// netmail folder; a door's vornapp drops it straight in crashmail's inbound.
// What arrives must be what was saved, under the right names and kludges.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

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

// The packet reader of the program itself is not linked here: a packet is
// whole when its messages end in 00 00 at its last two bytes.
bool PacketIsWhole(const std::string& packet, size_t& end, std::string& why) {
    if (packet.size() < 60 || packet[0x12] != 2) {
        why = "no type-2 header";
        return false;
    }
    end = packet.size() - 2;
    if (packet[end] != 0 || packet[end + 1] != 0) {
        why = "no closing 00 00";
        return false;
    }
    return true;
}

mode_t CurrentUmask() {
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// "-rw------- 1 nobody nogroup 4242 ... 0e380001.out", as ls shows it.
std::string LsLine(const std::string& path) {
    std::string command = "ls -l '" + path + "'";
    std::string text;
    if (FILE* ls = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, ls) != nullptr) text += buffer;
        pclose(ls);
    }
    return text;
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

    // vornapp in a pty with --outbound, at its main menu.
    void StartApplicant(std::vector<std::pair<std::string, std::string>> env = {}) {
        PtyOptions options = VornappOptions(80, 25, directory);
        options.Args = {"--outbound", judges.Outbound()};
        for (auto& entry : env) options.Env.push_back(entry);
        std::string why;
        ASSERT_TRUE(StartAtMainMenu(term, options, Timeout, &why)) << why;
    }

    // Its end: the status 0 and the end line.
    void Finish() {
        end = term.WaitForExit(Timeout);
        ASSERT_TRUE(end.Exited) << DescribeScreen(term);
        EXPECT_EQ(end.Code, 0);
        line = EndLine(term.Output(), "vornapp: n");
    }

    struct Queued {
        int Status = -1;
        std::string Err;
    };
    // vornapp --outbound OUTBOUND --queue FILE in the applicant's folder.
    Queued RunQueue(const std::string& file, std::vector<std::pair<std::string, std::string>> env = {},
                    std::vector<std::string> more = {}) {
        std::string command = "cd '" + directory + "' && ";
        for (const auto& [name, value] : env) command += name + "='" + value + "' ";
        command += "'" + VornappPath() + "' --outbound '" + judges.Outbound() + "' --queue '" + file + "'";
        for (const std::string& arg : more) command += " '" + arg + "'";
        command += " </dev/null >'" + directory + "/queue.out' 2>'" + directory + "/queue.err'";
        Queued result;
        int status = std::system(command.c_str());
        result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.Err = FileBytes(directory + "/queue.err");
        EXPECT_EQ(FileBytes(directory + "/queue.out"), "");
        return result;
    }

    // The netmail kept beside the .APP: Alex.APP.<serial>.pkt.
    std::vector<std::string> WaitingPackets() const {
        std::vector<std::string> kept;
        for (const std::string& name : FolderNames(directory))
            if (name.rfind("Alex.APP.", 0) == 0 && name.size() == 21 && name.substr(17) == ".pkt") kept.push_back(name);
        return kept;
    }

    // One poll and a toss: the netmail that reached the hub.
    std::vector<TossedMessage> ExpectDelivered(size_t count) {
        std::string why;
        EXPECT_TRUE(judges.Poll(why)) << why;
        EXPECT_TRUE(judges.Toss(why)) << why;
        std::vector<TossedMessage> netmail = judges.Netmail();
        EXPECT_EQ(netmail.size(), count) << judges.Logs();
        for (const TossedMessage& message : netmail) EXPECT_EQ(message.Subject, Subject);
        return netmail;
    }

    std::string SavedFile() const { return FileBytes(directory + "/Alex.APP"); }
    std::string OutFile() const { return judges.Outbound() + "/0e380001.out"; }
    std::string BusyFile() const { return judges.Outbound() + "/0e380001.bsy"; }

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

// A mailer in a session with the hub holds its .bsy when the applicant
// saves: the save says so at once, and the netmail waits beside the .APP
// as a whole packet; the mailer done, the next prompt queues it, and the
// next poll sends it.
TEST_F(NetmailE2e, ANetmailHeldUpByABusyMailerIsQueuedAtTheNextPrompt) {
    WriteFile(BusyFile(), "binkd 1\n");
    StartApplicant();
    std::string screen;
    ASSERT_TRUE(FillSaveAndLeave(term, 1, directory + "/Alex.APP", false, &screen));
    EXPECT_NE(screen.find("netmail waits: the mailer is busy"), std::string::npos) << screen << DescribeScreen(term);
    std::cout << "[ screen   ]\n" << screen << "\n";
    std::vector<std::string> kept = WaitingPackets();
    ASSERT_EQ(kept.size(), 1u);
    std::string why;
    size_t packetEnd = 0;
    ASSERT_TRUE(PacketIsWhole(FileBytes(directory + "/" + kept[0]), packetEnd, why)) << why;
    EXPECT_FALSE(Exists(OutFile()));

    std::filesystem::remove(BusyFile());
    // "Look at Answers": its first prompt tries again.
    SendDown(term);
    SendDown(term);
    SendDown(term);
    ASSERT_TRUE(term.WaitUntil([&] { return MenuBarEntry(term) == 4; }, Timeout));
    SendEnter(term);
    ASSERT_TRUE(term.WaitUntil([&] { return Exists(OutFile()); }, Timeout)) << DescribeScreen(term);
    EXPECT_TRUE(WaitingPackets().empty());
    for (int page = 0; page < 2; ++page) {
        ASSERT_TRUE(term.WaitUntil([&] { return IntroPromptShown(term); }, Timeout)) << DescribeScreen(term);
        SendEnter(term);
    }
    ASSERT_TRUE(WaitForMainMenu(term, Timeout)) << DescribeScreen(term);
    term.Send("\033");
    Finish();
    EXPECT_EQ(line, "vornapp: netmail queued: the application from Alex Sampleton at 77:3640/9999 to Zarin at "
                    "77:3640/1 in " + OutFile() + "; poll the hub with your mailer to send it");
    ExpectDelivered(1);
}

// binkd holds the .bsy through the program's end: the end says so and
// tries for a while; the session over, the netmail is queued then.
TEST_F(NetmailE2e, ABusyMailerThatFinishesDuringTheEndWaitGetsTheNetmail) {
    WriteFile(BusyFile(), "binkd 1\n");
    StartApplicant();
    ASSERT_TRUE(FillSaveAndLeave(term, 1, directory + "/Alex.APP"));
    ASSERT_TRUE(term.WaitUntil([&] { return term.Output().find("trying again for up to 60 s") != std::string::npos; },
                               Timeout))
        << term.Output().substr(term.Output().size() > 600 ? term.Output().size() - 600 : 0);
    const std::string said = EndLine(term.Output(), "vornapp: netmail waits: ");
    std::cout << "[ stderr   ] " << said << "\n";
    EXPECT_NE(said.find(BusyFile() + " is held by another program (made "), std::string::npos) << said;
    std::filesystem::remove(BusyFile());
    Finish();
    EXPECT_EQ(line.rfind("vornapp: netmail queued: the application from Alex Sampleton", 0), 0u) << line;
    EXPECT_TRUE(WaitingPackets().empty());
    ExpectDelivered(1);
}

// The .bsy stays held past the end's wait: the netmail stays beside the
// .APP, the end line says where and how to queue it; --queue does once the
// mailer is done, and the next poll sends it with the MSGID it was given.
TEST_F(NetmailE2e, ANetmailTheMailerNeverTookIsQueuedByQueue) {
    WriteFile(BusyFile(), "binkd 1\n");
    StartApplicant({{"VORNAPP_TEST_NETMAIL_WAIT_MS", "300"}});
    ASSERT_TRUE(FillSaveAndLeave(term, 1, directory + "/Alex.APP"));
    Finish();
    std::vector<std::string> kept = WaitingPackets();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(line.rfind("vornapp: no netmail queued for Zarin at 77:3640/1: " + BusyFile() + " is held by another "
                         "program (made ", 0), 0u) << line;
    EXPECT_NE(line.find("the netmail waits in " + directory + "/" + kept[0] +
                        ": the next run with --outbound queues it first, or vornapp --outbound " + judges.Outbound() +
                        " --queue Alex.APP"),
              std::string::npos)
        << line;
    EXPECT_EQ(FileBytes(BusyFile()), "binkd 1\n");
    const std::string serial = kept[0].substr(kept[0].size() - 12, 8);

    // Still busy: --queue says so, keeps the packet, and ends with 1.
    Queued busy = RunQueue("Alex.APP", {{"VORNAPP_TEST_NETMAIL_WAIT_MS", "0"}});
    EXPECT_EQ(busy.Status, 1);
    EXPECT_NE(busy.Err.find("vornapp: no netmail queued for Zarin at 77:3640/1: " + BusyFile()), std::string::npos)
        << busy.Err;
    EXPECT_EQ(WaitingPackets(), kept);

    std::filesystem::remove(BusyFile());
    Queued done = RunQueue("Alex.APP");
    std::cout << "[ --queue  ] " << done.Err;
    EXPECT_EQ(done.Status, 0);
    EXPECT_EQ(done.Err, "vornapp: netmail queued: the application from Alex Sampleton at 77:3640/9999 to Zarin at "
                        "77:3640/1 in " + OutFile() + "; poll the hub with your mailer to send it\n");
    EXPECT_TRUE(WaitingPackets().empty());
    std::vector<TossedMessage> netmail = ExpectDelivered(1);
    ASSERT_EQ(netmail.size(), 1u);
    EXPECT_EQ(Kludge(netmail[0], "MSGID:"), "MSGID: 77:3640/9999 " + serial);
}

// The .bsy held through a run's end; the next run, the mailer done, queues
// the netmail that run left before anything else, and its own save after
// it: the next poll sends both, the earlier one with the MSGID it was given.
TEST_F(NetmailE2e, TheNextRunQueuesTheNetmailAnEarlierRunLeftFirst) {
    WriteFile(BusyFile(), "binkd 1\n");
    StartApplicant({{"VORNAPP_TEST_NETMAIL_WAIT_MS", "0"}});
    ASSERT_TRUE(FillSaveAndLeave(term, 1, directory + "/Alex.APP"));
    Finish();
    std::vector<std::string> kept = WaitingPackets();
    ASSERT_EQ(kept.size(), 1u) << line;
    const std::string serial = kept[0].substr(kept[0].size() - 12, 8);
    std::filesystem::remove(BusyFile());

    PtyTerminal next;
    PtyOptions options = VornappOptions(80, 25, directory);
    options.Args = {"--outbound", judges.Outbound()};
    std::string why;
    ASSERT_TRUE(StartAtMainMenu(next, options, Timeout, &why)) << why;
    // Queued as the run starts, before the first save.
    EXPECT_TRUE(Exists(OutFile()));
    EXPECT_TRUE(WaitingPackets().empty());
    ASSERT_TRUE(FillSaveAndLeave(next, 1, directory + "/Alex.APP"));
    ExitResult ended = next.WaitForExit(Timeout);
    ASSERT_TRUE(ended.Exited) << DescribeScreen(next);
    EXPECT_EQ(ended.Code, 0);
    EXPECT_EQ(EndLine(next.Output(), "vornapp: n"),
              "vornapp: netmail queued: the application from Alex Sampleton at 77:3640/9999 and 1 left by an "
              "earlier run to Zarin at 77:3640/1 in " + OutFile() + "; poll the hub with your mailer to send it");
    std::vector<TossedMessage> netmail = ExpectDelivered(2);
    ASSERT_EQ(netmail.size(), 2u);
    EXPECT_EQ(Kludge(netmail[0], "MSGID:"), "MSGID: 77:3640/9999 " + serial);
    EXPECT_NE(Kludge(netmail[1], "MSGID:"), Kludge(netmail[0], "MSGID:"));
}

// --queue of an application saved long ago, with no netmail waiting: a new
// netmail from the file, from the name its letter gives.
TEST_F(NetmailE2e, QueueSendsASavedApplicationAgain) {
    const std::string sample = FileBytes(SAMPLE_APPLICATION);
    ASSERT_FALSE(sample.empty());
    WriteFile(directory + "/Marten.APP", sample);
    Queued done = RunQueue("Marten.APP", {}, {"--flag", directory + "/binkout.now"});
    EXPECT_EQ(done.Status, 0) << done.Err;
    EXPECT_EQ(done.Err, "vornapp: netmail queued: the application from Marten Oakley at 77:3640/9999 to Zarin at "
                        "77:3640/1 in " + OutFile() + "; poll the hub with your mailer to send it\n");
    EXPECT_TRUE(Exists(directory + "/binkout.now"));
    std::vector<TossedMessage> netmail = ExpectDelivered(1);
    ASSERT_EQ(netmail.size(), 1u);
    ExpectApplicationNetmail(netmail[0], "Marten Oakley", "77:3640/9999");
    EXPECT_EQ(netmail[0].Body, AsNetmailBody(sample));

    Queued missing = RunQueue("Nobody.APP");
    EXPECT_EQ(missing.Status, 1);
    EXPECT_EQ(missing.Err, "vornapp: no netmail queued for Zarin at 77:3640/1: --queue: cannot read Nobody.APP: No "
                           "such file or directory\n");
    // A file that is no saved application is not sent anywhere.
    const std::pair<std::string, std::string> others[] = {
        {"Sincerely\nMarten\n", "it has no Name: line with a name"},
        {"Hey\nName:    \n", "it has no Name: line with a name"},
        {std::string("\nName: Marten\n\0\1", 16), "it holds NUL bytes"},
    };
    for (const auto& [other, why] : others) {
        WriteFile(directory + "/Other.APP", other);
        Queued refused = RunQueue("Other.APP");
        EXPECT_EQ(refused.Status, 1);
        EXPECT_EQ(refused.Err, "vornapp: no netmail queued for Zarin at 77:3640/1: --queue: Other.APP is not an "
                               "application vornapp saved (" + why + ")\n");
    }
    EXPECT_FALSE(Exists(OutFile()));
}

// A signal while the end waits for the mailer ends the program at once,
// the netmail left beside the .APP and the end line said.
TEST_F(NetmailE2e, ASignalDuringTheEndWaitEndsTheProgramAtOnce) {
    WriteFile(BusyFile(), "binkd 1\n");
    StartApplicant({{"VORNAPP_TEST_NETMAIL_WAIT_MS", "600000"}});
    ASSERT_TRUE(FillSaveAndLeave(term, 1, directory + "/Alex.APP"));
    ASSERT_TRUE(term.WaitUntil([&] { return term.Output().find("trying again for up to 600 s") != std::string::npos; },
                               Timeout));
    term.SendSignal(SIGTERM);
    // Far sooner than the wait's ten minutes: the test's own bound.
    end = term.WaitForExit(Timeout);
    ASSERT_TRUE(end.Exited);
    EXPECT_EQ(end.Code, 128 + SIGTERM);
    line = EndLine(term.Output(), "vornapp: no netmail queued");
    EXPECT_NE(line.find("the netmail waits in " + directory + "/Alex.APP."), std::string::npos) << line;
    EXPECT_EQ(WaitingPackets().size(), 1u);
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

    // A new .out, in a set-group-ID outbound and in a plain one.
    ASSERT_EQ(chmod(judges.Outbound().c_str(), 02775), 0);
    ASSERT_EQ(std::system(("'" + VornappPath() + "' --outbound '" + judges.Outbound() + "' --queue '" + directory +
                           "/Alex.APP' 2>/dev/null")
                              .c_str()),
              0);
    ASSERT_EQ(stat(OutFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0660u & ~CurrentUmask());
    ASSERT_TRUE(judges.Poll(why)) << why;
    ASSERT_EQ(chmod(judges.Outbound().c_str(), 0755), 0);
    ASSERT_EQ(std::system(("'" + VornappPath() + "' --outbound '" + judges.Outbound() + "' --queue '" + directory +
                           "/Alex.APP' 2>/dev/null")
                              .c_str()),
              0);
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
