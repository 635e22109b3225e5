#include "door/door32_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A good file's eleven lines, as Synchronet writes one for a telnet caller.
std::vector<std::string> GoodLines() {
    return {"2", "5", "38400", "Synchronet 3.20", "42", "Alex Sampleton", "Alex", "50", "37", "1", "3"};
}

std::string Join(const std::vector<std::string>& lines, const char* end = "\r\n") {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

std::string WithLine(int line, const std::string& value) {
    std::vector<std::string> lines = GoodLines();
    lines[static_cast<size_t>(line - 1)] = value;
    return Join(lines);
}

}  // namespace

TEST(Door32File, AGoodFileIsReadLineByLine) {
    Door32Info info;
    DropProblem problem;
    ASSERT_TRUE(ParseDoor32(Join(GoodLines()), info, problem)) << problem.What;
    EXPECT_EQ(info.CommType, DoorCommType::Telnet);
    EXPECT_EQ(info.CommHandle, "5");
    EXPECT_EQ(info.BaudRate, 38400);
    EXPECT_EQ(info.BbsSoftware, "Synchronet 3.20");
    EXPECT_EQ(info.UserRecord, "42");
    EXPECT_EQ(info.RealName, "Alex Sampleton");
    EXPECT_EQ(info.UserHandle, "Alex");
    EXPECT_EQ(info.SecurityLevel, 50);
    EXPECT_EQ(info.MinutesLeft, 37);
    EXPECT_EQ(info.Emulation, 1);
    EXPECT_EQ(info.Node, 3);
}

// The forms a BBS may write the same content in.
TEST(Door32File, LineEndsBlanksAndExtraLinesDoNotMatter) {
    const struct {
        const char* Why;
        std::string Text;
    } cases[] = {
        {"LF only", Join(GoodLines(), "\n")},
        {"no line end after line 11", Join(GoodLines()).substr(0, Join(GoodLines()).size() - 2)},
        {"lines after the eleventh", Join(GoodLines()) + "extra\r\n" + std::string(5000, 'x') + "\n\x01\n"},
        {"blanks around numbers", WithLine(9, " 37 \t")},
        {"a byte-order mark", "\xEF\xBB\xBF" + Join(GoodLines())},
        {"leading zeros in the record", WithLine(5, "00042")},
        {"a CP437 name", WithLine(6, "J\x81rgen M\x94ller")},
    };
    for (const auto& c : cases) {
        Door32Info info;
        DropProblem problem;
        EXPECT_TRUE(ParseDoor32(c.Text, info, problem)) << c.Why << ": line " << problem.Line << ": " << problem.What;
        EXPECT_EQ(info.UserRecord, "42") << c.Why;
        EXPECT_EQ(info.MinutesLeft, 37) << c.Why;
    }
    Door32Info info;
    DropProblem problem;
    ASSERT_TRUE(ParseDoor32(WithLine(5, "0"), info, problem));
    EXPECT_EQ(info.UserRecord, "0");
}

TEST(Door32File, EachBadLineIsNamed) {
    const struct {
        std::string Text;
        int Line;
        const char* Says;
    } cases[] = {
        {"", 1, "the file is empty"},
        {Join({"2", "5", "38400", "Synchronet", "42", "Alex"}), 7, "the file ends after line 6"},
        {WithLine(1, "x"), 1, "the comm type must be a number, not 'x'"},
        {WithLine(1, "3"), 1, "the comm type is out of range"},
        {WithLine(1, "-1"), 1, "must be a number, not '-1'"},
        {WithLine(3, "fast"), 3, "the baud rate must be a number"},
        {WithLine(5, "x"), 5, "the user record number must be a plain number, not 'x'"},
        {WithLine(5, "../../etc"), 5, "must be a plain number, not '../../etc'"},
        {WithLine(5, "-4"), 5, "must be a plain number"},
        {WithLine(5, "4 2"), 5, "must be a plain number, not '4 2'"},
        {WithLine(5, "+42"), 5, "must be a plain number"},
        {WithLine(5, "1234567890"), 5, "at most 9 digits"},
        {WithLine(5, ""), 5, "the user record number is missing"},
        {WithLine(8, "high"), 8, "the security level must be a number"},
        {WithLine(9, "12.5"), 9, "the minutes left must be a number, not '12.5'"},
        {WithLine(10, "ANSI"), 10, "the emulation must be a number"},
        {WithLine(10, "5"), 10, "the emulation is out of range"},
        {WithLine(11, "one"), 11, "the node number must be a number"},
        {WithLine(6, std::string(600, 'A')), 6, "too long"},
        {WithLine(7, std::string("Al\x1b[2Jex")), 7, "control character (byte 27)"},
        {WithLine(4, std::string("Sync\0net", 8)), 4, "control character (byte 0)"},
        {WithLine(5, "4\r2"), 5, "control character (byte 13)"},
    };
    for (const auto& c : cases) {
        Door32Info info;
        DropProblem problem;
        EXPECT_FALSE(ParseDoor32(c.Text, info, problem)) << c.Says;
        EXPECT_EQ(problem.Line, c.Line) << c.Says << ": " << problem.What;
        EXPECT_NE(problem.What.find(c.Says), std::string::npos) << problem.What;
    }
}

// What reaches standard error: the file, the line, and no byte of the file
// that a terminal would act on.
TEST(Door32File, MessagesNameTheFileAndShowOnlyPrintableText) {
    Door32Info info;
    DropProblem problem;
    ASSERT_FALSE(ParseDoor32(WithLine(5, "\xff\x9b" "2J"), info, problem));
    std::string message = DropFileMessage("DOOR32.SYS", problem);
    EXPECT_EQ(message, "vornapp: DOOR32.SYS line 5: the user record number must be a plain number, not '??2J'");
    ASSERT_FALSE(ParseDoor32(WithLine(5, std::string(100, '9') + "x"), info, problem));
    EXPECT_LT(DropFileMessage("DOOR32.SYS", problem).size(), 140u) << "a long value is cut short in the message";
    EXPECT_EQ(DropFileMessage("dir/\x1b" "x", {0, "oops"}), "vornapp: dir/?x: oops");
}

// Line 2 is the link only for comm type 2 without --stdio: there it must
// name a connected stream socket, and a handle that is none says what to do.
TEST(Door32File, TheCommHandleIsCheckedOnlyWhereItIsTheLink) {
    int connected[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, connected), 0);
    int datagram[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM, 0, datagram), 0);
    int unconnected = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(unconnected, 0);
    int listening = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listening, 0);
    ASSERT_EQ(listen(listening, 1), 0);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    int closed = dup(pipeEnds[0]);
    close(closed);
    const std::string stdioHint = "if the host runs its doors on standard input and output, add --stdio";

    const struct {
        const char* Why;
        int Comm;
        std::string Handle;
        bool Stdio;
        const char* Says;  // nullptr: accepted
    } cases[] = {
        {"a connected socket", 2, std::to_string(connected[0]), false, nullptr},
        {"minus one under --stdio", 2, "-1", true, nullptr},
        {"minus one for a local caller", 0, "-1", false, nullptr},
        {"text for a local caller", 0, "none at all", false, nullptr},
        {"an empty line under --stdio", 2, "", true, nullptr},
        {"a closed handle under --stdio", 2, std::to_string(closed), true, nullptr},
        {"minus one", 2, "-1", false,
         "the comm handle -1 names no socket: the host runs its doors on standard input and output, so add --stdio"},
        {"an empty line", 2, "", false, "the comm handle is missing"},
        {"not a number", 2, "5x", false, "the comm handle must be a socket's number, not '5x'"},
        {"too large", 2, "99999999999", false, "the comm handle must be a socket's number"},
        {"a closed handle", 2, std::to_string(closed), false, "is not an open descriptor"},
        {"a pipe", 2, std::to_string(pipeEnds[0]), false, "is not a socket"},
        {"a datagram socket", 2, std::to_string(datagram[0]), false, "is not a stream socket"},
        {"an unconnected socket", 2, std::to_string(unconnected), false, "is a socket with no caller on it"},
        {"a listening socket", 2, std::to_string(listening), false, "is a socket with no caller on it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        Door32Info info;
        DropProblem problem;
        std::vector<std::string> lines = GoodLines();
        lines[0] = std::to_string(c.Comm);
        lines[1] = c.Handle;
        ASSERT_TRUE(ParseDoor32(Join(lines), info, problem)) << problem.What;
        DoorCaller caller;
        bool accepted = Door32Caller(info, c.Stdio, caller, problem);
        if (c.Says == nullptr) {
            EXPECT_TRUE(accepted) << problem.What;
            EXPECT_EQ(caller.OnSocket, !c.Stdio && c.Comm == 2);
            EXPECT_EQ(caller.Folder, "42");
            EXPECT_EQ(caller.MinutesLeft, 37);
            continue;
        }
        EXPECT_FALSE(accepted);
        EXPECT_EQ(problem.Line, 2);
        EXPECT_NE(problem.What.find(c.Says), std::string::npos) << problem.What;
        const bool aHandle = c.Handle != "" && c.Handle != "5x" && c.Handle != "99999999999" && c.Handle != "-1";
        if (aHandle) {
            EXPECT_NE(problem.What.find(stdioHint), std::string::npos) << problem.What;
        }
    }
    for (int fd : {connected[0], connected[1], datagram[0], datagram[1], unconnected, listening, pipeEnds[0],
                   pipeEnds[1]})
        close(fd);
}

TEST(Door32File, ASerialPortAndPlainAsciiAreRefused) {
    const struct {
        int Line;
        std::string Value;
        const char* Says;
    } cases[] = {
        {1, "1", "comm type 1 (a serial port) is not supported"},
        {10, "0", "emulation 0 (plain ASCII) is not supported"},
    };
    for (const auto& c : cases) {
        Door32Info info;
        DropProblem problem;
        ASSERT_TRUE(ParseDoor32(WithLine(c.Line, c.Value), info, problem)) << problem.What;
        DoorCaller caller;
        for (bool stdio : {false, true}) {
            EXPECT_FALSE(Door32Caller(info, stdio, caller, problem)) << c.Says;
            EXPECT_EQ(problem.Line, c.Line);
            EXPECT_NE(problem.What.find(c.Says), std::string::npos) << problem.What;
        }
    }
}
