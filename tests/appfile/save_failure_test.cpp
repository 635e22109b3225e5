// A failed create, write or close stops the program with the error report and
// the error number as exit status, and changes nothing else on the screen.
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "appfile/save_message.h"
#include "save_fixture.h"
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
};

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
bool RunSaveInChild(const Screen& expected, const std::function<bool()>& prepare, Outcome& outcome) {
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
                     inChild.Screen;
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
    outcome.Screen = report.substr(report.find('\n') + 1);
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

TEST_F(SaveFailureTest, FullDisk) {
    // The empty first name: the file is ".APP", here a link to a device that is always full.
    Answers.BbsName = "Full Board";
    ASSERT_EQ(symlink("/dev/full", ".APP"), 0);
    const Screen expected = ExpectedScreen(ENOSPC, "Write(.APP)");
    const Outcome outcome = RunSave(expected);
    EXPECT_EQ(outcome.Status, 28);
    EXPECT_TRUE(outcome.ScreenMatches) << outcome.Screen;
    EXPECT_NE(outcome.Screen.find("Runtime error 028 at Write(.APP)."), std::string::npos) << outcome.Screen;
    EXPECT_EQ(Answers.BbsName, "Full Board") << "stopped at the first line, long before the nodelist line";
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
        EXPECT_EQ(FileExists("Alex.APP"), c.FileExists);
        ASSERT_EQ(chmod(Directory.c_str(), 0755), 0);
        unlink("Alex.APP");
    }
}

TEST_F(SaveFailureTest, WritesCutShortByAFileSizeLimit) {
    // The lines before the limit stay in the file. A write that only partly
    // fits reports 101; one that finds the file already at the limit gets the
    // system's "file too large".
    Answers.FirstName = "Alex";
    SaveWithKeys();
    const std::string whole = ReadWholeFile("Alex.APP");
    ASSERT_EQ(unlink("Alex.APP"), 0);
    struct Case {
        rlim_t Limit;
        int Code;
        const char* Report;
    } cases[] = {
        {100, 101, "Runtime error 101 at Write(Alex.APP)."},  // inside the fourth line
        {63, EFBIG, "Runtime error 027 at Write(Alex.APP)."},  // right after the third line
        {whole.size() - 1, 101, "Runtime error 101 at Write(Alex.APP)."},  // the nodelist line
    };
    for (const Case& c : cases) {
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
            outcome));
        EXPECT_EQ(outcome.Status, c.Code) << "limit " << c.Limit;
        EXPECT_TRUE(outcome.ScreenMatches) << outcome.Screen;
        EXPECT_NE(outcome.Screen.find(c.Report), std::string::npos) << outcome.Screen;
        EXPECT_EQ(ReadWholeFile("Alex.APP"), whole.substr(0, c.Limit)) << "the partly written file stays";
        unlink("Alex.APP");
    }
}
