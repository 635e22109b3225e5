// The door's save as the sysop sees it: a failure is one line on standard
// error and in the log before the end line; nothing another program holds
// or puts in the file's place makes the door wait; the host's SIGTERM ends
// it after a save; two doors of one caller share his folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bbs_client.h"
#include "screen_snapshot.h"
#include "two_doors.h"
#include "vornapp_session.h"

namespace {

// Generous bounds for a loaded machine: the tests wait for the event.
constexpr int Timeout = 20000;

// A log that cannot be opened gives an empty vector, so callers assert the size before they index
// a line.
std::vector<std::string> LogLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The text after "vornapp[1234]: ".
std::string LogText(const std::string& line) {
    // The search takes the first "]: " and skips its three characters: "vornapp[12]: end: status
    // 0" gives "end: status 0". A line without the mark comes back whole, so a failed comparison
    // shows all of it.
    size_t at = line.find("]: ");
    return at == std::string::npos ? line : line.substr(at + 3);
}

bool IsFifo(const std::string& path) {
    struct stat st {};
    // lstat looks at the name itself, so a link that leads to a FIFO does not count as one.
    return lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// From the intro to the save message's prompt.
::testing::AssertionResult ToSavePrompt(BbsClient& door) {
    // Each step waits for its screen before the next key is sent, and the function stops with the
    // prompt still unanswered. The caller's own Enter then sets off the save.
    if (!door.WaitUntil([&] { return IntroPromptShown(door); }, Timeout))
        return ::testing::AssertionFailure() << "no intro\n" << door.Stderr() << DescribeScreen(door);
    door.Send("\r");
    if (!WaitForMainMenu(door, Timeout)) return ::testing::AssertionFailure() << "no menu\n" << DescribeScreen(door);
    if (!ChooseSaveAndWaitForItsPrompt(door, Timeout))
        return ::testing::AssertionFailure() << "no save message\n" << DescribeScreen(door);
    return ::testing::AssertionSuccess();
}

BbsOptions DoorWithLog(const std::string& directory) {
    BbsOptions o;
    o.Directory = directory;
    o.DropFile = DoorDropFile(2, o.SocketFd);
    // Both names are relative, and the tests read door.log under the given directory, so the door
    // has to run there.
    o.Args = {"--door32", "DOOR32.SYS", "--log", "door.log"};
    return o;
}

}  // namespace

TEST(DoorSave, EachFailureIsOneLineOnStandardErrorAndInTheLog) {
    const struct {
        const char* What;
        void (*Prepare)(const std::string& app, const std::string& outside);
        int Status;
        const char* Line;  // after "the caller's folder '42' in DIR"
    } cases[] = {
        {"a FIFO of the file's name", [](const std::string& app, const std::string&) { mkfifo(app.c_str(), 0644); }, 17,
         "Runtime error 017 at Rewrite(.APP): a FIFO of that name is in the way"},
        {"a folder of the file's name", [](const std::string& app, const std::string&) { mkdir(app.c_str(), 0700); },
         21, "Runtime error 021 at Rewrite(.APP): a folder of that name is in the way"},
        {"a link out of the caller's folder",
         [](const std::string& app, const std::string& outside) {
             // ASSERT_EQ needs a function that returns void, and a failure leaves only this
             // lambda: the test is marked failed but the loop still runs the case.
             ASSERT_EQ(symlink(outside.c_str(), app.c_str()), 0);
         },
         40,
         "Runtime error 040 at Rewrite(.APP): a symbolic link of that name is in the way; it is not followed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        BbsOptions o = DoorWithLog(MakeTempDirectory());
        ASSERT_EQ(mkdir((o.Directory + "/42").c_str(), 0700), 0);
        // No form is filled in on the way to the save, so the name has nothing before ".APP". The
        // outside path is never created here, which leaves the link dangling: a save that followed
        // it would make the file.
        const std::string app = o.Directory + "/42/.APP", outside = o.Directory + "/outside";
        c.Prepare(app, outside);
        BbsClient door;
        ASSERT_TRUE(door.Start(o)) << door.Error();
        ASSERT_TRUE(ToSavePrompt(door));
        door.Send("\r");
        ExitResult end = door.WaitForExit(Timeout);
        ASSERT_TRUE(end.Exited) << DescribeScreen(door);
        EXPECT_EQ(end.Code, c.Status);
        // The same text is expected twice: here after the "not saved" words, and in the log
        // between "save failed: " and the node and record.
        EXPECT_EQ(door.Stderr(), std::string("vornapp: the caller's application was not saved: ") + c.Line + "\n");
        const std::vector<std::string> log = LogLines(o.Directory + "/door.log");
        // Three lines are the opening line, the failure and the end line, in that order.
        ASSERT_EQ(log.size(), 3u);
        EXPECT_EQ(LogText(log[1]), std::string("save failed: ") + c.Line + ", node 1, record 42");
        EXPECT_EQ(LogText(log[2]), "end: status " + std::to_string(c.Status) + " (error), node 1, record 42");
        struct stat st {};
        EXPECT_EQ(lstat(outside.c_str(), &st), -1) << "nothing made through the link";
        // lstat is needed for the link case: stat would follow the link to its missing target and
        // fail although the link is still there.
        EXPECT_EQ(lstat(app.c_str(), &st), 0) << "what had the name stays";
    }
}

TEST(DoorSave, ALockedFileIsReplacedAtOnceAndSigtermEndsTheDoorAfter) {
    BbsOptions o = DoorWithLog(MakeTempDirectory());
    ASSERT_EQ(mkdir((o.Directory + "/42").c_str(), 0700), 0);
    const std::string app = o.Directory + "/42/.APP";
    {
        std::ofstream old(app, std::ios::binary);
        old << "an older application";
    }
    // A stuck program's locks on the old file, held the whole time.
    int held = open(app.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // The braces zero l_start and l_len, and a length of 0 means up to the end of the file however
    // far it grows. They also zero l_pid, which the F_OFD commands require.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    // An open file description lock belongs to this descriptor's open file, not to the process,
    // and F_OFD_SETLK fails instead of waiting.
    ASSERT_EQ(fcntl(held, F_OFD_SETLK, &whole), 0);
    // A second open gives flock a file description of its own, so the two kinds of lock are held
    // independently.
    int alsoHeld = open(app.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(alsoHeld, 0);
    ASSERT_EQ(flock(alsoHeld, LOCK_EX), 0);

    BbsClient door;
    ASSERT_TRUE(door.Start(o)) << door.Error();
    ASSERT_TRUE(ToSavePrompt(door));
    door.Send("\r");
    // rfind with position 0 tests only the beginning of the text. Seeing the new beginning while
    // both locks are held shows that the save did not wait for them, and the signal is sent only
    // after that.
    ASSERT_TRUE(door.WaitUntil([&] { return ReadWholeFile(app).rfind("Hey Zarin, \r\n", 0) == 0; }, Timeout))
        << DescribeScreen(door);
    ASSERT_EQ(kill(door.Pid(), SIGTERM), 0);
    ExitResult end = door.WaitForExit(Timeout);
    ASSERT_TRUE(end.Exited);
    EXPECT_EQ(end.Code, 143);
    EXPECT_EQ(door.Stderr(), "");
    const std::vector<std::string> log = LogLines(o.Directory + "/door.log");
    // Two lines mean that no "save failed" line stands between the opening and the end.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(LogText(log[1]), "end: status 143 (signal 15), node 1, record 42");
    close(alsoHeld);
    close(held);
}

TEST(DoorSave, ALogThatIsAFifoIsRefusedAtOnce) {
    BbsOptions o = DoorWithLog(MakeTempDirectory());
    // Opening a FIFO for writing normally blocks until a reader comes, and none ever does here, so
    // a door that simply opened its log would hang until the timeout.
    ASSERT_EQ(mkfifo((o.Directory + "/door.log").c_str(), 0644), 0);
    BbsClient door;
    ASSERT_TRUE(door.Start(o)) << door.Error();
    ExitResult end = door.WaitForExit(Timeout);
    ASSERT_TRUE(end.Exited) << "it waited on the FIFO";
    EXPECT_EQ(end.Code, 1);
    // The message names the resolved directory, which can differ from the temporary path if a link
    // lies on the way. With a null buffer realpath allocates the result, hence the free.
    char* where = realpath(o.Directory.c_str(), nullptr);
    ASSERT_NE(where, nullptr);
    EXPECT_EQ(door.Stderr(),
              "vornapp: cannot write the log door.log in " + std::string(where) + ": it is a FIFO, not a regular file\n");
    std::free(where);
    // The refusal comes before anything is sent to the caller.
    EXPECT_EQ(door.BytesReceived(), 0u);
    EXPECT_TRUE(IsFifo(o.Directory + "/door.log"));
}

TEST(DoorSave, OneDoorEndingLeavesTheFolderToAnotherOfTheSameCaller) {
    EXPECT_EQ(RunTwoDoorsOfOneCaller(DoorWithLog(MakeTempDirectory()), Timeout), "");
}

TEST(DoorSave, ACallersFolderThatIsALinkOrAnotherUsersIsRefused) {
    const struct {
        const char* What;
        // The result tells whether the case could be set up; false skips it instead of failing the
        // test.
        bool (*Prepare)(const std::string& folder, const std::string& outside);
        const char* Line;  // after "the caller's folder '42' in DIR"
    } cases[] = {
        {"a link to a folder elsewhere",
         [](const std::string& folder, const std::string& outside) {
             return mkdir(outside.c_str(), 0700) == 0 && symlink(outside.c_str(), folder.c_str()) == 0;
         },
         " is a symbolic link, which the door does not follow\n"},
        {"a folder another user made, open to all",
         [](const std::string& folder, const std::string&) {
             // Root gives the folder to uid 65534. Anyone else tries uid 0, which chown refuses
             // without the privilege, so the case is then skipped.
             const uid_t other = geteuid() == 0 ? 65534 : 0;
             // mkdir's mode is cut by the umask, for example 0777 to 0755 under 022, so chmod sets
             // it again.
             return mkdir(folder.c_str(), 0777) == 0 && chmod(folder.c_str(), 0777) == 0 &&
                    chown(folder.c_str(), other, other) == 0;
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        BbsOptions o = DoorWithLog(MakeTempDirectory());
        const std::string folder = o.Directory + "/42", outside = o.Directory + "/elsewhere";
        if (!c.Prepare(folder, outside)) {
            std::printf("skipped (%s): cannot be set up here\n", c.What);
            continue;
        }
        char* where = realpath(o.Directory.c_str(), nullptr);
        ASSERT_NE(where, nullptr);
        const std::string named = "vornapp: the caller's folder '42' in " + std::string(where);
        std::free(where);
        BbsClient door;
        ASSERT_TRUE(door.Start(o)) << door.Error();
        ExitResult end = door.WaitForExit(Timeout);
        ASSERT_TRUE(end.Exited);
        EXPECT_EQ(end.Code, 1);
        EXPECT_EQ(door.BytesReceived(), 0u);
        // The message for another user's folder goes on with a uid, so that case has a null Line
        // and only the beginning is compared.
        if (c.Line != nullptr) {
            EXPECT_EQ(door.Stderr(), named + c.Line);
        } else {
            EXPECT_EQ(door.Stderr().rfind(named + " belongs to another user (uid ", 0), 0u) << door.Stderr();
        }
        const std::vector<std::string> log = LogLines(o.Directory + "/door.log");
        // A refused door writes this one line, with no end line after it.
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(LogText(log[0]).rfind("refused (status 1): vornapp: the caller's folder '42' ", 0), 0u) << log[0];
        struct stat st {};
        EXPECT_EQ(lstat((outside + "/door.log").c_str(), &st), -1);
    }
}

TEST(DoorSave, TheHostsSignalsEndTheDoorWithTheirStatuses) {
    const struct {
        int Signal;
        int Status;
        // SIGTERM and SIGHUP follow the shell's rule of 128 plus the signal number: 128 + 15 = 143
        // and 128 + 1 = 129. SIGINT does not: it is expected as 255, not 130.
        const char* How;
    } cases[] = {{SIGTERM, 143, "signal 15"}, {SIGHUP, 129, "hang-up"}, {SIGINT, 255, "signal 2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Signal);
        BbsOptions o = DoorWithLog(MakeTempDirectory());
        BbsClient door;
        ASSERT_TRUE(door.Start(o)) << door.Error();
        ASSERT_TRUE(door.WaitUntil([&] { return IntroPromptShown(door); }, Timeout));
        door.Send("\r");
        ASSERT_TRUE(WaitForMainMenu(door, Timeout));
        // The signal arrives at the main menu with no save begun, so the log holds just the
        // opening line and the end line.
        ASSERT_EQ(kill(door.Pid(), c.Signal), 0);
        ExitResult end = door.WaitForExit(Timeout);
        ASSERT_TRUE(end.Exited);
        EXPECT_EQ(end.Code, c.Status);
        const std::vector<std::string> log = LogLines(o.Directory + "/door.log");
        ASSERT_EQ(log.size(), 2u);
        // For SIGHUP this builds "end: status 129 (hang-up), node 1, record 42".
        EXPECT_EQ(LogText(log[1]), "end: status " + std::to_string(c.Status) + " (" + c.How + "), node 1, record 42");
    }
}
