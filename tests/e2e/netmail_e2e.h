// What the netmail tests share: the real FTN programs as judges (a hub
// binkd, an applicant binkd, crashmail), the applicant's vornapp in a pty,
// and how a tossed application netmail must look.
#pragma once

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

namespace netmail_e2e {

inline constexpr int Timeout = 30000;
inline const char* const Subject = "Vorn Net node number request";

// Sixteen bytes a line, in hex and as text.
inline std::string HexDump(const std::string& bytes) {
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
inline bool PacketIsWhole(const std::string& packet, size_t& end, std::string& why) {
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

inline mode_t CurrentUmask() {
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// "-rw------- 1 nobody nogroup 4242 ... 0e380001.out", as ls shows it.
inline std::string LsLine(const std::string& path) {
    std::string command = "ls -l '" + path + "'";
    std::string text;
    if (FILE* ls = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, ls) != nullptr) text += buffer;
        pclose(ls);
    }
    return text;
}

inline bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The one line vornapp wrote at its end, from the terminal's output.
inline std::string EndLine(const std::string& output, const std::string& start) {
    size_t at = output.rfind(start);
    if (at == std::string::npos) return {};
    size_t end = output.find_first_of("\r\n", at);
    return output.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

inline std::string Kludge(const TossedMessage& message, const std::string& start) {
    for (const std::string& kludge : message.Kludges)
        if (kludge.rfind(start, 0) == 0) return kludge;
    return {};
}

// What every application netmail carries, from `fromAddress`.
inline void ExpectApplicationNetmail(const TossedMessage& message, const std::string& fromName,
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


}  // namespace netmail_e2e
