// What a door run leaves: a caller's folder only if it holds a file (after
// a quit, a hang-up and the time and idle limits alike), each host's own
// drop file run as docs/doors.md sets it up, and the sysop's log.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bbs_client.h"
#include "screen_snapshot.h"
#include "vornapp_session.h"

namespace {

constexpr int Timeout = 20000;
const std::string Fixtures = DROPFILES_DIR;

// True for a file or a folder alike, since stat only has to succeed. A failure of stat for
// whatever reason counts as not there.
bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Binary on both sides, so the fixture's line ends reach the door byte for byte. A fixture that
// cannot be opened leaves an empty file at the target, and nothing is reported here.
void CopyFixture(const std::string& name, const std::string& to) {
    std::ifstream in(Fixtures + "/" + name, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
}

// A log that does not exist gives an empty list, so callers check the size before they index a
// line.
std::vector<std::string> LogLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// "2026-12-24 09:05:01 +0000 vornapp[1234]: " and the text.
::testing::AssertionResult LogLineIs(const std::string& line, const std::string& text) {
    // The stamp's shape: 'd' a digit, 's' a sign, anything else itself.
    const std::string shape = "dddd-dd-dd dd:dd:dd sdddd vornapp[";
    // Longer than the shape, not just as long: this keeps line[i] in range and leaves at least one
    // character for the process number.
    bool stamped = line.size() > shape.size();
    for (size_t i = 0; stamped && i < shape.size(); ++i) {
        char c = line[i];
        // 'd' and 's' stand for classes wherever they occur in the shape, so its literal part must
        // hold neither letter; "vornapp[" has none.
        if (shape[i] == 'd')
            stamped = c >= '0' && c <= '9';
        else if (shape[i] == 's')
            stamped = c == '+' || c == '-';
        else
            stamped = c == shape[i];
    }
    // The shape is 34 characters long, so in "vornapp[1234]: " the digits start at 34 and the scan
    // stops at 38, on the bracket.
    size_t at = shape.size();
    while (stamped && at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
    // The order matters: compare throws when its position is past the end of the line, and a line
    // too short for the shape has already cleared stamped. at > shape.size() asks for at least one
    // digit.
    stamped = stamped && at > shape.size() && line.compare(at, 3, "]: ") == 0;
    if (!stamped) return ::testing::AssertionFailure() << "no time stamp: " << line;
    // Only the start of the text is compared, so "start: " alone accepts whatever follows it. A
    // caller that cares about the rest must pass it or search the line itself.
    if (line.compare(at + 3, text.size(), text) != 0)
        return ::testing::AssertionFailure() << "not '" << text << "': " << line;
    return ::testing::AssertionSuccess();
}

// Tests with one door use client as it is. Those that run several copy options for each run and
// give each its own BbsClient.
class DoorFolder : public ::testing::Test {
protected:
    void SetUp() override { options.Directory = MakeTempDirectory(); }

    // The default drop file is filled in only when neither it nor Args was set, so a test that
    // sets Args sets DropFile too. A failed ASSERT leaves this helper only, not the test that
    // called it.
    void Start() {
        if (options.DropFile.empty() && options.Args.empty())
            options.DropFile = DoorDropFile(2, options.SocketFd);
        ASSERT_TRUE(client.Start(options)) << client.Error();
    }

    void ToMainMenu() {
        ASSERT_TRUE(client.WaitUntil([&] { return IntroPromptShown(client); }, Timeout)) << DescribeScreen(client);
        client.Send("\r");
        ASSERT_TRUE(WaitForMainMenu(client, Timeout)) << DescribeScreen(client);
    }

    // EXPECT rather than ASSERT, because gtest's fatal assertions work only in functions that
    // return void.
    ExitResult End() {
        ExitResult end = client.WaitForExit(Timeout);
        EXPECT_FALSE(end.TimedOut);
        EXPECT_TRUE(end.Exited);
        return end;
    }

    std::string Folder(const std::string& name) const { return options.Directory + "/" + name; }

    BbsOptions options;
    BbsClient client;
};

// However the door ends without a save, the caller's folder does not stay,
// and the log's end line says how it ended.
TEST_F(DoorFolder, ACallerWhoSavedNothingLeavesNoFolder) {
    // Five times cursor down and Enter: the bar goes from the first entry to the sixth.
    const std::string quit = "\033[B\033[B\033[B\033[B\033[B\r";
    const struct {
        const char* Why;
        int Minutes;
        const char* MinuteMs;
        std::vector<std::string> Args;
        bool HangUp;
        std::string Keys;  // at the main menu
        int Status;
        const char* How;
    } cases[] = {
        {"Escape at the main menu", 60, nullptr, {}, false, "\033", 0, "escape"},
        {"Quit from the main menu", 60, nullptr, {}, false, quit, 0, "quit"},
        {"a hang-up at the main menu", 60, nullptr, {}, true, "", 129, "hang-up"},
        {"the caller's time", 1, "1500", {}, false, "", 0, "time up"},
        {"no key for the idle limit", 60, "1500", {"--idle-minutes", "1"}, false, "", 0, "idle"},
    };
    // Each case has its own directory, so a folder or log left by one cannot decide the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        BbsOptions o = options;
        o.Directory = MakeTempDirectory();
        o.DropFile = DoorDropFile(2, o.SocketFd, "42", c.Minutes);
        o.Args = {"--door32", "DOOR32.SYS", "--log", "door.log"};
        o.Args.insert(o.Args.end(), c.Args.begin(), c.Args.end());
        // With a minute of 1500 ms, one minute of caller's time is over in 1.5 s. The idle case
        // has 60 such minutes, 90 s, so its idle limit of one minute comes long before the time
        // limit.
        if (c.MinuteMs != nullptr) o.Env = {{"VORNAPP_TEST_MINUTE_MS", c.MinuteMs}};
        BbsClient door;
        ASSERT_TRUE(door.Start(o)) << door.Error();
        ASSERT_TRUE(door.WaitUntil([&] { return IntroPromptShown(door); }, Timeout)) << DescribeScreen(door);
        // The folder must be seen during the run: without this, a door that never made one would
        // pass the check after the exit.
        ASSERT_TRUE(door.WaitUntil([&] { return Exists(o.Directory + "/42"); }, Timeout)) << "made while it runs";
        // The cases with a short minute send no key at all: the limit has to end the door from the
        // intro on.
        if (c.MinuteMs == nullptr) {
            door.Send("\r");
            ASSERT_TRUE(WaitForMainMenu(door, Timeout)) << DescribeScreen(door);
            if (c.HangUp)
                door.CloseLink();
            else
                door.Send(c.Keys);
        }
        ExitResult end = door.WaitForExit(Timeout);
        ASSERT_FALSE(end.TimedOut);
        EXPECT_EQ(end.Code, c.Status);
        EXPECT_FALSE(Exists(o.Directory + "/42")) << "an empty folder was left";
        std::vector<std::string> log = LogLines(o.Directory + "/door.log");
        // One start line and one end line, no more; the check also guards log[1].
        ASSERT_EQ(log.size(), 2u);
        EXPECT_TRUE(LogLineIs(log[1], "end: status " + std::to_string(c.Status) + " (" + c.How + "), node 1, record 42"))
            << log[1];
    }
}

// A folder that holds anything stays as it is, whatever the door leaves.
TEST_F(DoorFolder, AFolderThatHoldsAFileStays) {
    // Made before the door starts, under the record number of the default drop file, so the door
    // finds its caller's folder already there and in use.
    ASSERT_EQ(mkdir(Folder("42").c_str(), 0700), 0);
    std::FILE* f = std::fopen((Folder("42") + "/Alex.APP").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("an earlier call's application\n", f);
    std::fclose(f);
    Start();
    ToMainMenu();
    client.CloseLink();
    EXPECT_EQ(End().Code, 129);
    // Compares the content as well, so a file that was emptied or rewritten fails too.
    EXPECT_EQ(ReadWholeFile(Folder("42") + "/Alex.APP"), "an earlier call's application\n");
}

// Each host's drop file as it comes, with the options docs/doors.md gives for
// that host: the door runs on standard input and output.
TEST_F(DoorFolder, EachHostsDropFileRunsTheDoor) {
    const struct {
        const char* Fixture;
        const char* Name;
        bool Stdio;
        const char* Folder;
        const char* Names;  // as the log has the caller
    } cases[] = {
        {"enigma/door32.sys", "door32.sys", true, "1", "node 1, record 1"},
        {"enigma/DOOR.SYS", "DOOR.SYS", false, "1", "node 1, record 1"},
        {"enigma/DORINFO1.DEF", "DORINFO1.DEF", false, "alexs.caller", "node 1, name alexs.caller"},
        {"synchronet-stdio/door32.sys", "door32.sys", false, "12", "node 1, record 12"},
        {"wwiv/door32.sys", "door32.sys", true, "3", "node 1, record 3"},
        {"mystic/door32.sys", "door32.sys", true, "5", "node 1, record 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Fixture);
        BbsOptions o = options;
        o.Directory = MakeTempDirectory();
        o.Link = BbsLink::Pipes;
        // The drop file lies outside the door's working directory and goes in by --dropfile, so
        // o.DropFile stays empty.
        const std::string drop = MakeTempDirectory() + "/" + c.Name;
        CopyFixture(c.Fixture, drop);
        o.Args = {"--dropfile", drop, "--log", "door.log"};
        if (c.Stdio) o.Args.push_back("--stdio");
        BbsClient door;
        ASSERT_TRUE(door.Start(o)) << door.Error();
        ASSERT_TRUE(door.WaitUntil([&] { return IntroPromptShown(door); }, Timeout))
            << door.Stderr() << DescribeScreen(door);
        ASSERT_TRUE(door.WaitUntil([&] { return Exists(o.Directory + "/" + c.Folder); }, Timeout));
        door.Send("\r");
        ASSERT_TRUE(WaitForMainMenu(door, Timeout)) << DescribeScreen(door);
        door.Send("\033");
        ExitResult end = door.WaitForExit(Timeout);
        ASSERT_FALSE(end.TimedOut);
        EXPECT_EQ(end.Code, 0);
        EXPECT_EQ(door.Stderr(), "");
        std::vector<std::string> log = LogLines(o.Directory + "/door.log");
        ASSERT_EQ(log.size(), 2u);
        EXPECT_TRUE(LogLineIs(log[0], "start: ")) << log[0];
        // Searched for inside the line, as the text before it differs from host to host. The comma
        // after the name keeps "record 1" from matching "record 12".
        EXPECT_NE(log[0].find(", " + std::string(c.Names) + ", standard I/O"), std::string::npos) << log[0];
        EXPECT_TRUE(LogLineIs(log[1], "end: status 0 (escape), " + std::string(c.Names))) << log[1];
    }
}

// The sysop's log: a run's start and end with the status, a refusal's line
// (also on standard error), the runs of several calls in one file.
TEST_F(DoorFolder, TheLogHasEveryRunAndEveryError) {
    // A path with the directory in it, shared by the runs below that copy these Args, so their
    // lines gather in one file.
    const std::string log = options.Directory + "/door.log";
    options.Args = {"--door32", "DOOR32.SYS", "--log", log};
    options.DropFile = DoorDropFile(2, options.SocketFd);
    Start();
    ToMainMenu();
    client.CloseLink();
    EXPECT_EQ(End().Code, 129);

    BbsOptions refused = options;
    // Only the handle differs from the first run: nothing is open as 77, so the door refuses
    // before it starts.
    refused.DropFile = DoorDropFile(2, 77);
    BbsClient second;
    ASSERT_TRUE(second.Start(refused)) << second.Error();
    ExitResult end = second.WaitForExit(Timeout);
    EXPECT_EQ(end.Code, 1);
    const std::string says = "vornapp: DOOR32.SYS line 2: the comm handle 77 is not an open descriptor";
    EXPECT_EQ(second.Stderr().find(says), 0u) << second.Stderr();

    std::vector<std::string> lines = LogLines(log);
    // Start and end of the first run, then the refusal, which has no start line of its own.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(LogLineIs(lines[0], "start: DOOR32.SYS DOOR32.SYS, node 1, record 42, socket 5, 60 minutes left"));
    EXPECT_TRUE(LogLineIs(lines[1], "end: status 129 (hang-up), node 1, record 42"));
    EXPECT_TRUE(LogLineIs(lines[2], "refused (status 1): " + says));

    // A log that cannot be written: one line, status 1, nothing sent or made.
    BbsOptions noLog = options;
    // A new directory, since the check for folder 42 must not depend on the first run. The folder
    // "missing" is not made, which is why the log cannot be opened.
    noLog.Directory = MakeTempDirectory();
    noLog.Args = {"--door32", "DOOR32.SYS", "--log", noLog.Directory + "/missing/door.log"};
    BbsClient third;
    ASSERT_TRUE(third.Start(noLog)) << third.Error();
    end = third.WaitForExit(Timeout);
    EXPECT_EQ(end.Code, 1);
    EXPECT_EQ(third.Stderr(), "vornapp: cannot write the log " + noLog.Directory +
                                  "/missing/door.log: No such file or directory\n");
    EXPECT_EQ(third.BytesReceived(), 0u);
    EXPECT_FALSE(Exists(noLog.Directory + "/42"));
    // A log named from the working directory: the line says which that is.
    noLog.Args = {"--door32", "DOOR32.SYS", "--log", "missing/door.log"};
    BbsClient relative;
    ASSERT_TRUE(relative.Start(noLog)) << relative.Error();
    EXPECT_EQ(relative.WaitForExit(Timeout).Code, 1);
    // The message has the resolved path, which may differ from the temporary directory's name if a
    // link is on the way. realpath allocates the result, hence the free below.
    char* where = realpath(noLog.Directory.c_str(), nullptr);
    ASSERT_NE(where, nullptr);
    EXPECT_EQ(relative.Stderr(),
              "vornapp: cannot write the log missing/door.log in " + std::string(where) + ": No such file or directory\n");
    std::free(where);

    // A wrong command line that names the log: its line goes there too,
    // wherever --log stands.
    BbsOptions badLine = options;
    // The bad option stands before --log, so the door must still find the log's name after the
    // error. Status 2 marks a wrong command line, against 1 for the refusals above.
    badLine.Args = {"--door32", "DOOR32.SYS", "--idle-minutes", "x", "--log", log};
    BbsClient fourth;
    ASSERT_TRUE(fourth.Start(badLine)) << fourth.Error();
    end = fourth.WaitForExit(Timeout);
    EXPECT_EQ(end.Code, 2);
    const std::string usage = "vornapp: --idle-minutes takes a number of minutes from 1 to 1440, not 'x'";
    EXPECT_EQ(fourth.Stderr(), usage + "\nTry 'vornapp --help'.\n");
    EXPECT_EQ(fourth.BytesReceived(), 0u);
    lines = LogLines(log);
    // One more than before: the two runs with an unwritable log named other files and added
    // nothing here. The "Try" line goes to standard error only.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(LogLineIs(lines[3], "refused (status 2): " + usage));
}

}  // namespace
