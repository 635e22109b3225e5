// A failed create, write or close stops the program with the error report and
// the error number as exit status, and changes nothing else on the screen;
// whatever had the file's name is left as it was, and no new file stays.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "appfile/save_failure.h"
#include "save_fixture.h"
#include "screens/save_message.h"
#include "ui/prompt.h"

namespace {

struct Screen {
    Cell Cells[ScreenRows][ScreenColumns];
    int Column, Row;
    uint8_t Attr;
};

Screen TakeScreen() {
    Screen screen;
    std::memcpy(screen.Cells, VideoMemory, sizeof VideoMemory);
    screen.Column = CursorColumn();
    screen.Row = CursorRow();
    screen.Attr = TextAttr;
    return screen;
}

bool SameScreen(const Screen& a, const Screen& b) {
    return std::memcmp(a.Cells, b.Cells, sizeof a.Cells) == 0 && a.Column == b.Column && a.Row == b.Row &&
           a.Attr == b.Attr;
}

// The screen a failing save must leave: the message, the first prompt, then
// the report alone, written where the cursor stood.
Screen ExpectedScreen(int code, const std::string& location) {
    HeadlessReset();
    StartConsole();
    HeadlessType("\r");
    WriteSaveMessage();
    PressEnterPrompt();
    EndStatusOf([&] { RuntimeError(code, location); });
    Screen expected = TakeScreen();
    HeadlessReset();
    StartConsole();
    return expected;
}

struct Outcome {
    int Status;
    bool ScreenMatches;
    std::string Screen;
    std::string Left;  // what the child found on disk after the save
};

// The line a failed save gives whoever asked to hear of it (door mode).
std::string reported;
void Report(const std::string& line) { reported = line; }

// The names in the current directory that a save writes into until it is
// done: none may stay after it.
std::string TemporaryFilesLeft() {
    std::string names;
    DIR* folder = opendir(".");
    if (folder == nullptr) return "(cannot list)";
    while (const dirent* entry = readdir(folder))
        if (std::string(entry->d_name).find(".tmp") != std::string::npos) names += std::string(entry->d_name) + " ";
    closedir(folder);
    return names;
}

// One save with a key for each prompt, on a fresh console.
Outcome RunSave(const Screen& expected) {
    HeadlessType("\r\r");
    Outcome outcome;
    outcome.Status = EndStatusOf([] { SaveApplication(); });
    outcome.ScreenMatches = SameScreen(TakeScreen(), expected);
    outcome.Screen = ScreenDump();
    return outcome;
}

// Runs the save in a child process that `prepare` sets up first (fewer
// rights, smaller limits); returns false when `prepare` cannot do its part.
// `left` tells in the child what the save left on disk.
bool RunSaveInChild(const Screen& expected, const std::function<bool()>& prepare, Outcome& outcome,
                    const std::function<std::string()>& left = {}) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        std::string report = "skip";
        if (prepare()) {
            Outcome inChild = RunSave(expected);
            report = std::to_string(inChild.Status) + (inChild.ScreenMatches ? " same\n" : " different\n") +
                     (left ? left() : std::string()) + '\0' + inChild.Screen;
        }
        ssize_t ignored = write(pipeEnds[1], report.data(), report.size());
        (void)ignored;
        _exit(0);
    }
    close(pipeEnds[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
    close(pipeEnds[0]);
    int status;
    waitpid(child, &status, 0);
    if (report.rfind("skip", 0) == 0 || report.empty()) return false;
    outcome.Status = std::stoi(report);
    outcome.ScreenMatches = report.find(" same\n") != std::string::npos;
    const size_t leftAt = report.find('\n') + 1, screenAt = report.find('\0', leftAt);
    outcome.Left = report.substr(leftAt, screenAt - leftAt);
    outcome.Screen = report.substr(screenAt + 1);
    return true;
}

// In the child: become the unprivileged user "nobody" when running as root,
// so that file permissions hold.
bool DropToNobody() {
    if (geteuid() != 0) return true;
    return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0 && geteuid() == 65534;
}

}  // namespace

using SaveFailureTest = SaveTest;

TEST_F(SaveFailureTest, FileNameTakenByADirectory) {
    Answers.FirstName = "Alex";
    ASSERT_EQ(mkdir("Alex.APP", 0755), 0);
    const Screen expected = ExpectedScreen(EISDIR, "Rewrite(Alex.APP)");
    const Outcome outcome = RunSave(expected);
    EXPECT_EQ(outcome.Status, EISDIR);
    EXPECT_TRUE(outcome.ScreenMatches) << outcome.Screen;
    EXPECT_NE(outcome.Screen.find("Runtime error 021 at Rewrite(Alex.APP)."), std::string::npos) << outcome.Screen;
    EXPECT_EQ(Answers.BbsName, "");
}

namespace {

// In the child: a file system of 16 KB of its own over `path`, in a mount
// namespace of the child's own (a user namespace too when not root).
bool SmallDiskAt(const std::string& path) {
    if (unshare(geteuid() == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    return mount("vornapp-full", path.c_str(), "tmpfs", 0, "size=16k") == 0;
}

// Fills the current file system to the last byte.
bool FillDisk() {
    int filler = open("filler", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (filler < 0) return false;
    const std::string block(4096, 'f');
    while (write(filler, block.data(), block.size()) > 0) {
    }
    const bool full = errno == ENOSPC;
    close(filler);
    return full;
}

}  // namespace

TEST_F(SaveFailureTest, FullDiskKeepsTheOldApplication) {
    Answers.FirstName = "Alex";
    Answers.BbsName = "Full Board";
    const std::string old = "Hey Zarin, \r\n" + std::string(700, 'o');
    const Screen expected = ExpectedScreen(ENOSPC, "Write(Alex.APP)");
    ASSERT_EQ(mkdir("disk", 0755), 0);
    const std::string disk = (Directory / "disk").string();
    Outcome outcome;
    const bool ran = RunSaveInChild(
        expected,
        [&] {
            if (!SmallDiskAt(disk) || chdir(disk.c_str()) != 0) return false;
            WriteWholeFile("Alex.APP", old);
            SetSaveFailureReport(Report);
            return FillDisk();
        },
        outcome,
        [&] {
            return (ReadWholeFile("Alex.APP") == old ? std::string("old whole") : std::string("old changed")) +
                   "|" + TemporaryFilesLeft() + "|" + reported;
        });
    if (!ran) GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(outcome.Status, 28);
    EXPECT_TRUE(outcome.ScreenMatches) << outcome.Screen;
    EXPECT_NE(outcome.Screen.find("Runtime error 028 at Write(Alex.APP)."), std::string::npos) << outcome.Screen;
    EXPECT_EQ(outcome.Left, "old whole||Runtime error 028 at Write(Alex.APP): No space left on device");
}

TEST_F(SaveFailureTest, WhatHasTheNameIsKeptOrReplaced) {
    // Beside the folder: a file a link may point out to.
    const std::string outside = Directory.string() + "-outside";
    struct Case {
        const char* What;
        void (*Prepare)(const std::string& outside);
        int Status;  // -1: saved
        const char* Why;
    } cases[] = {
        {"nothing", [](const std::string&) {}, -1, ""},
        {"an old application", [](const std::string&) { WriteWholeFile("Alex.APP", "older content"); }, -1, ""},
        {"a folder", [](const std::string&) { mkdir("Alex.APP", 0755); }, EISDIR,
         "a folder of that name is in the way"},
        {"a FIFO", [](const std::string&) { mkfifo("Alex.APP", 0644); }, EEXIST, "a FIFO of that name is in the way"},
        {"a link to a file beside it",
         [](const std::string&) {
             WriteWholeFile("other.txt", "kept");
             ASSERT_EQ(symlink("other.txt", "Alex.APP"), 0);
         },
         ELOOP, "a symbolic link of that name is in the way; it is not followed"},
        {"a link out of the folder",
         [](const std::string& out) {
             WriteWholeFile(out, "kept");
             ASSERT_EQ(symlink(out.c_str(), "Alex.APP"), 0);
         },
         ELOOP, "a symbolic link of that name is in the way; it is not followed"},
        {"a link to nothing", [](const std::string& out) { ASSERT_EQ(symlink(out.c_str(), "Alex.APP"), 0); }, ELOOP,
         "a symbolic link of that name is in the way; it is not followed"},
    };
    SetSaveFailureReport(Report);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        unlink(outside.c_str());
        Answers = AnswersRecord{};
        Answers.FirstName = "Alex";
        c.Prepare(outside);
        struct stat before {};
        const bool had = lstat("Alex.APP", &before) == 0;
        const std::string target = ReadWholeFile("other.txt") + "/" + ReadWholeFile(outside);
        reported.clear();
        HeadlessType("\r\r");
        const int status = EndStatusOf([] { SaveApplication(); });
        EXPECT_EQ(status, c.Status);
        EXPECT_EQ(TemporaryFilesLeft(), "");
        struct stat after {};
        ASSERT_EQ(lstat("Alex.APP", &after), 0);
        if (c.Status < 0) {
            EXPECT_TRUE(S_ISREG(after.st_mode));
            EXPECT_EQ(ReadWholeFile("Alex.APP").rfind("Hey Zarin, \r\n", 0), 0u);
            EXPECT_EQ(reported, "");
        } else {
            char digits[16];
            std::snprintf(digits, sizeof digits, "%03d", c.Status);
            const std::string line = std::string("Runtime error ") + digits + " at Rewrite(Alex.APP)";
            EXPECT_NE(ScreenDump().find(line + "."), std::string::npos) << ScreenDump();
            EXPECT_EQ(reported, line + ": " + c.Why);
            ASSERT_TRUE(had);
            EXPECT_EQ(after.st_ino, before.st_ino) << "what had the name is still there";
            EXPECT_EQ((after.st_mode & S_IFMT), (before.st_mode & S_IFMT));
            EXPECT_EQ(ReadWholeFile("other.txt") + "/" + ReadWholeFile(outside), target) << "nothing written through";
            EXPECT_FALSE(FileExists(outside) && target == "/") << "nothing made at the link's end";
        }
        HeadlessReset();
        StartConsole();
        std::filesystem::remove_all("Alex.APP");
        unlink("other.txt");
    }
    unlink(outside.c_str());
    SetSaveFailureReport(nullptr);
}

TEST_F(SaveFailureTest, AReplacedApplicationKeepsItsPermissions) {
    Answers.FirstName = "Alex";
    WriteWholeFile("Alex.APP", "older content");
    ASSERT_EQ(chmod("Alex.APP", 0604), 0);
    SaveWithKeys();
    struct stat after {};
    ASSERT_EQ(stat("Alex.APP", &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0604u);
    EXPECT_NE(ReadWholeFile("Alex.APP"), "older content");
}

TEST_F(SaveFailureTest, NoPermission) {
    struct Case {
        const char* What;
        bool FileExists;
        mode_t FileMode, DirectoryMode;
    } cases[] = {
        {"a read-only file of that name", true, 0444, 0777},
        {"a directory without write permission", false, 0, 0555},
    };
    Answers.FirstName = "Alex";
    const Screen expected = ExpectedScreen(EACCES, "Rewrite(Alex.APP)");
    for (const Case& c : cases) {
        if (c.FileExists) {
            WriteWholeFile("Alex.APP", "older content");
            ASSERT_EQ(chmod("Alex.APP", c.FileMode), 0);
        }
        ASSERT_EQ(chmod(Directory.c_str(), c.DirectoryMode), 0);
        Outcome outcome;
        if (!RunSaveInChild(expected, DropToNobody, outcome))
            GTEST_SKIP() << "cannot run the save as an unprivileged user here";
        EXPECT_EQ(outcome.Status, EACCES) << c.What;
        EXPECT_TRUE(outcome.ScreenMatches) << c.What << "\n" << outcome.Screen;
        EXPECT_NE(outcome.Screen.find("Runtime error 013 at Rewrite(Alex.APP)."), std::string::npos) << outcome.Screen;
        if (c.FileExists) {
            EXPECT_EQ(ReadWholeFile("Alex.APP"), "older content") << "not emptied";
        }
        EXPECT_EQ(TemporaryFilesLeft(), "");
        EXPECT_EQ(FileExists("Alex.APP"), c.FileExists);
        ASSERT_EQ(chmod(Directory.c_str(), 0755), 0);
        unlink("Alex.APP");
    }
}

TEST_F(SaveFailureTest, AReadOnlyApplicationIsKeptWhoeverSaves) {
    // By its permissions, as the one saving is (root too, whom the system
    // would let write to it).
    Answers.FirstName = "Alex";
    WriteWholeFile("Alex.APP", "older content");
    ASSERT_EQ(chmod("Alex.APP", 0444), 0);
    HeadlessType("\r\r");
    EXPECT_EQ(EndStatusOf([] { SaveApplication(); }), EACCES);
    EXPECT_NE(ScreenDump().find("Runtime error 013 at Rewrite(Alex.APP)."), std::string::npos) << ScreenDump();
    EXPECT_EQ(ReadWholeFile("Alex.APP"), "older content");
    EXPECT_EQ(TemporaryFilesLeft(), "");
}

TEST_F(SaveFailureTest, WritesCutShortByAFileSizeLimit) {
    // A write that only partly fits reports 101; one that finds the file
    // already at the limit gets the system's "file too large". Either way the
    // old application stays whole and the new file goes.
    Answers.FirstName = "Alex";
    SaveWithKeys();
    const std::string whole = ReadWholeFile("Alex.APP");
    struct Case {
        rlim_t Limit;
        int Code;
        const char* Report;
    } cases[] = {
        {100, 101, "Runtime error 101 at Write(Alex.APP)."},  // inside the fourth line
        {63, EFBIG, "Runtime error 027 at Write(Alex.APP)."},  // right after the third line
        {whole.size() - 1, 101, "Runtime error 101 at Write(Alex.APP)."},  // the nodelist line
    };
    for (const bool hadOne : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(hadOne ? "over an old application" : "with none before");
            if (hadOne) WriteWholeFile("Alex.APP", "older content");
            Answers = AnswersRecord{};
            Answers.FirstName = "Alex";
            const Screen expected = ExpectedScreen(c.Code, "Write(Alex.APP)");
            Outcome outcome;
            ASSERT_TRUE(RunSaveInChild(
                expected,
                [&] {
                    signal(SIGXFSZ, SIG_IGN);
                    rlimit limit{c.Limit, c.Limit};
                    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
                },
                outcome, TemporaryFilesLeft));
            EXPECT_EQ(outcome.Status, c.Code) << "limit " << c.Limit;
            EXPECT_TRUE(outcome.ScreenMatches) << outcome.Screen;
            EXPECT_NE(outcome.Screen.find(c.Report), std::string::npos) << outcome.Screen;
            EXPECT_EQ(outcome.Left, "") << "no new file left";
            EXPECT_EQ(FileExists("Alex.APP"), hadOne);
            if (hadOne) {
                EXPECT_EQ(ReadWholeFile("Alex.APP"), "older content") << "the old application stays";
            }
            unlink("Alex.APP");
        }
    }
}
