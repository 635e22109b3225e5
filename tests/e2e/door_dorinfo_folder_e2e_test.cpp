// A caller known by his name alone (DORINFO1.DEF) gets a folder that is his
// alone: a caller named like a record number saves beside that record's
// folder, not into it, and one named like another folder of the working
// directory neither uses nor removes it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "bbs_client.h"
#include "screen_snapshot.h"
#include "two_doors.h"
#include "vornapp_session.h"

namespace {

constexpr int Timeout = 20000;

bool IsFolder(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// ENiGMA's DORINFO1.DEF for a caller of that one name, in a folder of its own.
std::string DorinfoFor(const std::string& name) {
    const std::string path = MakeTempDirectory() + "/DORINFO1.DEF";
    WriteFile(path, "New BBS\r\nN/A\r\nN/A\r\nCOM1\r\n57600\r\n0\r\n" + name +
                        "\r\n\r\nSpringfield\r\n2\r\n100\r\n546\r\n-1\r\n");
    return path;
}

// The log's lines as the text after "vornapp[1234]: ".
std::string LogTexts(const std::string& path) {
    std::ifstream in(path);
    std::string texts;
    for (std::string line; std::getline(in, line);) {
        size_t at = line.find("]: ");
        texts += (at == std::string::npos ? line : line.substr(at + 3)) + "\n";
    }
    return texts;
}

}  // namespace

TEST(DorinfoFolder, ACallerNamedLikeARecordSavesInAFolderOfHisOwn) {
    BbsOptions o;
    o.Directory = MakeTempDirectory();
    o.Link = BbsLink::Pipes;
    // Record 12's folder, as a DOOR32.SYS door of the same directory made it.
    ASSERT_EQ(mkdir((o.Directory + "/12").c_str(), 0700), 0);
    WriteFile(o.Directory + "/12/.APP", "record 12's application");
    o.Args = {"--dropfile", DorinfoFor("12"), "--log", "door.log"};
    BbsClient door;
    ASSERT_TRUE(StartToMainMenu(door, o, Timeout)) << door.Error() << door.Stderr() << DescribeScreen(door);
    ASSERT_TRUE(ChooseSaveAndWaitForItsPrompt(door, Timeout)) << DescribeScreen(door);
    door.Send("\r");
    const std::string saved = o.Directory + "/12.caller/.APP";
    ASSERT_TRUE(door.WaitUntil([&] { return ReadWholeFile(saved).rfind("Hey Zarin, \r\n", 0) == 0; }, Timeout))
        << DescribeScreen(door);
    door.Send("\r");
    ASSERT_TRUE(WaitForMainMenu(door, Timeout)) << DescribeScreen(door);
    door.Send("\033");
    ExitResult end = door.WaitForExit(Timeout);
    ASSERT_TRUE(end.Exited);
    EXPECT_EQ(end.Code, 0);
    EXPECT_EQ(ReadWholeFile(o.Directory + "/12/.APP"), "record 12's application");
    EXPECT_EQ(ReadWholeFile(saved).rfind("Hey Zarin, \r\n", 0), 0u);
    const std::string log = LogTexts(o.Directory + "/door.log");
    EXPECT_NE(log.find(", node 1, name 12.caller, standard I/O"), std::string::npos) << log;
    std::printf("a DORINFO1.DEF caller named 12: %s", log.c_str());
}

TEST(DorinfoFolder, ACallerNamedLikeAnotherFolderLeavesItAlone) {
    BbsOptions o;
    o.Directory = MakeTempDirectory();
    o.Link = BbsLink::Pipes;
    // The netmail's inbound folder, empty, beside the callers' folders.
    ASSERT_EQ(mkdir((o.Directory + "/inbound").c_str(), 0700), 0);
    o.Args = {"--dropfile", DorinfoFor("inbound"), "--log", "door.log", "--inbound", "inbound"};
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        BbsClient door;
        ASSERT_TRUE(StartToMainMenu(door, o, Timeout)) << door.Error() << door.Stderr() << DescribeScreen(door);
        EXPECT_TRUE(IsFolder(o.Directory + "/inbound.caller"));
        door.CloseLink();
        ExitResult end = door.WaitForExit(Timeout);
        ASSERT_TRUE(end.Exited);
        EXPECT_EQ(end.Code, 129) << door.Stderr();
        EXPECT_TRUE(IsFolder(o.Directory + "/inbound")) << "the inbound folder stays";
        EXPECT_FALSE(IsFolder(o.Directory + "/inbound.caller")) << "the caller's empty folder goes";
    }
    std::printf("a DORINFO1.DEF caller named inbound, twice: %s", LogTexts(o.Directory + "/door.log").c_str());
}
