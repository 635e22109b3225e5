#include "app/door32_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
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
    Door32Problem problem;
    ASSERT_TRUE(ParseDoor32(Join(GoodLines()), info, problem)) << problem.What;
    EXPECT_EQ(info.CommType, DoorCommType::Telnet);
    EXPECT_EQ(info.CommHandle, 5);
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
        Door32Problem problem;
        EXPECT_TRUE(ParseDoor32(c.Text, info, problem)) << c.Why << ": line " << problem.Line << ": " << problem.What;
        EXPECT_EQ(info.UserRecord, "42") << c.Why;
        EXPECT_EQ(info.MinutesLeft, 37) << c.Why;
    }
    Door32Info info;
    Door32Problem problem;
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
        {WithLine(2, ""), 2, "the comm handle is missing"},
        {WithLine(2, "5x"), 2, "the comm handle must be a number, not '5x'"},
        {WithLine(2, "99999999999"), 2, "out of range"},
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
        Door32Problem problem;
        EXPECT_FALSE(ParseDoor32(c.Text, info, problem)) << c.Says;
        EXPECT_EQ(problem.Line, c.Line) << c.Says << ": " << problem.What;
        EXPECT_NE(problem.What.find(c.Says), std::string::npos) << problem.What;
    }
}

// What reaches standard error: the file, the line, and no byte of the file
// that a terminal would act on.
TEST(Door32File, MessagesNameTheFileAndShowOnlyPrintableText) {
    Door32Info info;
    Door32Problem problem;
    ASSERT_FALSE(ParseDoor32(WithLine(5, "\xff\x9b" "2J"), info, problem));
    std::string message = Door32Message("DOOR32.SYS", problem);
    EXPECT_EQ(message, "vornapp: DOOR32.SYS line 5: the user record number must be a plain number, not '??2J'");
    ASSERT_FALSE(ParseDoor32(WithLine(5, std::string(100, '9') + "x"), info, problem));
    EXPECT_LT(Door32Message("DOOR32.SYS", problem).size(), 140u) << "a long value is cut short in the message";
    EXPECT_EQ(Door32Message("dir/\x1b" "x", {0, "oops"}), "vornapp: dir/?x: oops");
}

TEST(Door32File, FilesThatCannotBeReadAreNamed) {
    char directory[] = "/tmp/door32-test-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    const std::string base = directory;
    Door32Info info;
    std::string message;

    EXPECT_FALSE(ReadDoor32File(base + "/missing.sys", info, message));
    EXPECT_EQ(message, "vornapp: " + base + "/missing.sys: cannot read the drop file: No such file or directory");

    EXPECT_FALSE(ReadDoor32File(base, info, message));
    EXPECT_NE(message.find("not a regular file"), std::string::npos) << message;

    const std::string fifo = base + "/fifo.sys";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(ReadDoor32File(fifo, info, message)) << "a FIFO must not hang the door";
    EXPECT_NE(message.find("not a regular file"), std::string::npos) << message;

    const std::string good = base + "/DOOR32.SYS";
    std::FILE* f = std::fopen(good.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::string text = Join(GoodLines());
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    EXPECT_TRUE(ReadDoor32File(good, info, message)) << message;
    EXPECT_EQ(info.UserRecord, "42");

    // A huge file is read only as far as the eleven lines go.
    const std::string huge = base + "/huge.sys";
    f = std::fopen(huge.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::string line(1 << 20, '7');
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
    EXPECT_FALSE(ReadDoor32File(huge, info, message));
    EXPECT_NE(message.find("line 1: the line is too long"), std::string::npos) << message;

    if (geteuid() != 0) {
        chmod(good.c_str(), 0);
        EXPECT_FALSE(ReadDoor32File(good, info, message));
        EXPECT_NE(message.find("Permission denied"), std::string::npos) << message;
    }
    for (const std::string& path : {good, huge, fifo}) unlink(path.c_str());
    rmdir(directory);
}
