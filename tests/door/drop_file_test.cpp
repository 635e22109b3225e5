// The drop file as door mode reads it: from disk, its format told by its
// name or content, and each host's own file (as that host writes it, kept
// under dropfiles/) accepted in the mode docs/doors.md gives for that host.
#include "door/drop_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>


namespace {

const std::string Fixtures = DROPFILES_DIR;

std::string ReadFixture(const std::string& name) {
    std::string text, message;
    EXPECT_TRUE(ReadDropFileText(Fixtures + "/" + name, text, message)) << message;
    return text;
}

void WriteFile(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

}  // namespace

// Each host's file as it comes: line ends, comm type, handle, emulation and
// trailing lines as that host writes them, read in docs/doors.md's mode.
TEST(DropFile, EachHostsFileIsReadInTheModeTheReadmeGives) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // Synchronet's socket door names the socket it hands over: 7 here.
    ASSERT_EQ(dup2(pair[0], 7), 7);
    const struct {
        const char* File;
        bool Stdio;
        DropFileKind Kind;
        bool OnSocket;
        const char* Folder;
        long Minutes;
        long Node;
    } cases[] = {
        {"synchronet-socket/DOOR32.SYS", false, DropFileKind::Door32, true, "12", 83, 1},
        {"synchronet-stdio/door32.sys", false, DropFileKind::Door32, false, "12", 83, 1},
        {"synchronet-stdio/door32.sys", true, DropFileKind::Door32, false, "12", 83, 1},
        {"synchronet-doorsys/DOOR.SYS", false, DropFileKind::DoorSys, false, "12", 83, 1},
        {"enigma/door32.sys", true, DropFileKind::Door32, false, "1", 546, 1},
        {"enigma/DOOR.SYS", false, DropFileKind::DoorSys, false, "1", 256, 1},
        {"enigma/DORINFO1.DEF", false, DropFileKind::Dorinfo, false, "alexs.caller", 546, 1},
        {"wwiv/door32.sys", true, DropFileKind::Door32, false, "3", 3540, 1},
        {"wwiv/door32.sys", false, DropFileKind::Door32, false, "3", 3540, 1},
        {"wwiv/door.sys", false, DropFileKind::DoorSys, false, "3", 59, 1},
        {"wwiv/dorinfo1.def", false, DropFileKind::Dorinfo, false, "ALEX.caller", 59, 1},
        {"mystic/door32.sys", true, DropFileKind::Door32, false, "5", 60, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        DoorCaller caller;
        std::string message;
        ASSERT_TRUE(ReadDropFile(Fixtures + "/" + c.File, std::nullopt, c.Stdio, caller, message)) << message;
        EXPECT_EQ(caller.Kind, c.Kind);
        EXPECT_EQ(caller.OnSocket, c.OnSocket);
        if (c.OnSocket) {
            EXPECT_EQ(caller.Socket, 7);
        }
        EXPECT_EQ(caller.Folder, c.Folder);
        EXPECT_EQ(caller.MinutesLeft, c.Minutes);
        EXPECT_EQ(caller.Node, c.Node);
    }
    // ENiGMA½'s DOOR32.SYS without --stdio: the one line says what to do.
    DoorCaller caller;
    std::string message;
    EXPECT_FALSE(ReadDropFile(Fixtures + "/enigma/door32.sys", std::nullopt, false, caller, message));
    EXPECT_NE(message.find("line 2: the comm handle -1 names no socket"), std::string::npos) << message;
    EXPECT_NE(message.find("add --stdio"), std::string::npos) << message;
    for (int fd : {pair[0], pair[1], 7}) close(fd);
}

TEST(DropFile, TheFormatIsToldByNameAndElseByContent) {
    const std::string door32 = ReadFixture("enigma/door32.sys");
    const std::string doorSys = ReadFixture("enigma/DOOR.SYS");
    const std::string dorinfo = ReadFixture("enigma/DORINFO1.DEF");
    const struct {
        const char* Path;
        const std::string& Text;
        std::optional<DropFileKind> Kind;
    } cases[] = {
        {"/bbs/node1/DOOR32.SYS", doorSys, DropFileKind::Door32},  // the name decides
        {"door.sys", door32, DropFileKind::DoorSys},
        {"C:\\BBS\\NODE3\\DORINFO3.DEF", door32, DropFileKind::Dorinfo},
        {"dorinfo1.def", door32, DropFileKind::Dorinfo},
        {"/tmp/drop.tmp", door32, DropFileKind::Door32},
        {"/tmp/drop.tmp", doorSys, DropFileKind::DoorSys},
        {"/tmp/drop.tmp", dorinfo, DropFileKind::Dorinfo},
        {"/tmp/drop.tmp", "hello\nworld\n", std::nullopt},
        {"DORINFO12.DEF", "hello\n", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(RecogniseDropFile(c.Path, c.Text), c.Kind) << c.Path;

    // A file that is not one: a line naming the formats.
    char directory[] = "/tmp/dropfile-test-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    const std::string odd = std::string(directory) + "/odd.txt";
    WriteFile(odd, "hello\n");
    DoorCaller caller;
    std::string message;
    EXPECT_FALSE(ReadDropFile(odd, std::nullopt, false, caller, message));
    EXPECT_EQ(message, "vornapp: " + odd + ": not a drop file vornapp reads: neither its name nor its first lines "
                                           "are those of DOOR32.SYS, DOOR.SYS or DORINFO1.DEF");
    // --door32 reads any name as DOOR32.SYS.
    const std::string renamed = std::string(directory) + "/drop.tmp";
    WriteFile(renamed, doorSys);
    EXPECT_FALSE(ReadDropFile(renamed, DropFileKind::Door32, true, caller, message));
    EXPECT_NE(message.find("line 1: the comm type must be a number, not 'COM1:'"), std::string::npos) << message;
    unlink(odd.c_str());
    unlink(renamed.c_str());
    rmdir(directory);
}

TEST(DropFile, FilesThatCannotBeReadAreNamed) {
    char directory[] = "/tmp/dropfile-test-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    const std::string base = directory;
    std::string text, message;

    EXPECT_FALSE(ReadDropFileText(base + "/missing.sys", text, message));
    EXPECT_EQ(message, "vornapp: " + base + "/missing.sys: cannot read the drop file: No such file or directory");

    EXPECT_FALSE(ReadDropFileText(base, text, message));
    EXPECT_NE(message.find("not a regular file"), std::string::npos) << message;

    const std::string fifo = base + "/fifo.sys";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(ReadDropFileText(fifo, text, message)) << "a FIFO must not hang the door";
    EXPECT_NE(message.find("not a regular file"), std::string::npos) << message;

    const std::string good = base + "/DOOR.SYS";
    WriteFile(good, ReadFixture("enigma/DOOR.SYS"));
    DoorCaller caller;
    EXPECT_TRUE(ReadDropFile(good, std::nullopt, false, caller, message)) << message;
    EXPECT_EQ(caller.Folder, "1");

    // A huge file is read only as far as the longest drop file goes.
    const std::string huge = base + "/DOOR32.SYS";
    WriteFile(huge, std::string(1 << 20, '7'));
    EXPECT_TRUE(ReadDropFileText(huge, text, message));
    EXPECT_LT(text.size(), 40000u);
    EXPECT_FALSE(ReadDropFile(huge, std::nullopt, false, caller, message));
    EXPECT_NE(message.find("line 1: the line is too long"), std::string::npos) << message;

    if (geteuid() != 0) {
        chmod(good.c_str(), 0);
        EXPECT_FALSE(ReadDropFileText(good, text, message));
        EXPECT_NE(message.find("Permission denied"), std::string::npos) << message;
    }
    for (const std::string& path : {good, huge, fifo}) unlink(path.c_str());
    rmdir(directory);
}
