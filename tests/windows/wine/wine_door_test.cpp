// vornapp.exe as a door under Wine with --stdio: the BBS's pipes as the
// caller's link. The typical run through it must look as the Linux door's
// on the same pipes, cell by cell, and save the same file in the caller's
// folder; a caller who hangs up ends it as carrier loss (129). Comm type 2
// cannot be run here: Wine (8.0) gives a child the inherited socket's handle
// but its Winsock does not take it for a socket (WSAENOTSOCK).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <thread>

#include "bbs_client.h"
#include "door_typical_run.h"
#include "two_doors.h"
#include "wine_session.h"

namespace {

constexpr int Timeout = 60000;

BbsOptions WineDoorOptions(const std::string& directory) {
    BbsOptions options;
    options.Directory = directory;
    options.Link = BbsLink::Pipes;
    options.DropFile = DoorDropFile(0, 0, "42");
    options.Program = WinePath();
    options.Args = {WindowsExe(), "--door32", "DOOR32.SYS", "--stdio"};
    options.Env = {{"WINEDEBUG", "-all"}};
    return options;
}

}  // namespace

TEST(WineDoor, TypicalRunOnPipesAsTheLinuxDoorsAndSavesInTheCallersFolder) {
    ASSERT_EQ(WineSetupProblem(), "");
    const std::string wineDirectory = MakeTempDirectory();
    const std::string linuxDirectory = MakeTempDirectory();

    DoorRunRecord onLinux;
    std::thread beside([&] {
        BbsOptions options;
        options.Directory = linuxDirectory;
        options.Link = BbsLink::Pipes;
        options.DropFile = DoorDropFile(0, 0, "42");
        BbsClient client;
        if (!client.Start(options)) {
            onLinux.Failure = "the Linux door did not start";
            return;
        }
        DriveTypicalRun(client, linuxDirectory + "/42/Alex.APP", onLinux, Timeout);
    });
    BbsClient client;
    ASSERT_TRUE(client.Start(WineDoorOptions(wineDirectory))) << client.Error();
    DoorRunRecord wine;
    DriveTypicalRun(client, wineDirectory + "/42/Alex.APP", wine, Timeout);
    beside.join();
    ASSERT_EQ(wine.Failure, "") << client.Stderr();
    ASSERT_EQ(onLinux.Failure, "") << "the Linux door";

    EXPECT_TRUE(wine.End.Exited);
    EXPECT_EQ(wine.End.Code, 0);
    EXPECT_EQ(client.Stderr(), "");
    const std::string file = ReadWholeFile(wineDirectory + "/42/Alex.APP");
    EXPECT_EQ(file, ReadWholeFile(linuxDirectory + "/42/Alex.APP"));
    EXPECT_NE(file.find("The_Quiet_Harbor,Millbrook_TX,Alex_Sampleton,1-214-555-2000,9600"), std::string::npos);

    CompareOptions options;
    for (int stop = 0; stop < DoorStops; ++stop) {
        SCOPED_TRACE(DoorStopNames[stop]);
        ScreenSnapshot expected = onLinux.Screens[stop];
        ScreenSnapshot shown = wine.Screens[stop];
        IgnoreBlankForegrounds(expected);
        IgnoreBlankForegrounds(shown);
        options.BannerRows = DoorBannerRows[stop];
        options.PromptRow = stop == QuitStop || stop == MainStop ? 0 : 23;
        EXPECT_EQ(ScreenDifference(expected, shown, options), "") << shown.Text;
    }
}

// The hang-up is the door's end as any other: the log has its end line, and
// the caller's folder, which holds nothing, is gone.
TEST(WineDoor, ACallerWhoHangsUpIsCarrierLoss) {
    ASSERT_EQ(WineSetupProblem(), "");
    const std::string directory = MakeTempDirectory();
    BbsOptions options = WineDoorOptions(directory);
    options.Args.insert(options.Args.end(), {"--log", "door.log"});
    BbsClient client;
    ASSERT_TRUE(client.Start(options)) << client.Error();
    ASSERT_TRUE(client.WaitUntil([&] { return IntroPromptShown(client); }, Timeout)) << DescribeScreen(client);
    client.CloseLink();
    ExitResult end = client.WaitForExit(Timeout);
    ASSERT_TRUE(end.Exited);
    EXPECT_EQ(end.Code, 129);
    struct stat st {};
    EXPECT_NE(stat((directory + "/42").c_str(), &st), 0) << "the caller's empty folder stayed";
    const std::string log = ReadWholeFile(directory + "/door.log");
    EXPECT_NE(log.find("]: end: status 129 (hang-up), node 1, record 42"), std::string::npos) << log;
}

TEST(WineDoor, BadDropFilesAreRefusedWithOneLine) {
    ASSERT_EQ(WineSetupProblem(), "");
    const struct {
        std::string Drop;
        const char* Says;
    } cases[] = {
        {DoorDropFile(0, 0, "4x2"), "vornapp: DOOR32.SYS line 5: the user record number must be a plain number, not '4x2'"},
        {DoorDropFile(2, 77), "vornapp: DOOR32.SYS line 2: the comm handle 77 is not a socket"},
        {DoorDropFile(1, 0), "vornapp: DOOR32.SYS line 1: comm type 1 (a serial port) is not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Says);
        BbsOptions options = WineDoorOptions(MakeTempDirectory());
        options.DropFile = c.Drop;
        options.Args.pop_back();  // as the drop file says: no --stdio
        BbsClient client;
        ASSERT_TRUE(client.Start(options)) << client.Error();
        ExitResult end = client.WaitForExit(Timeout);
        ASSERT_TRUE(end.Exited);
        EXPECT_EQ(end.Code, 1);
        // One line, with the C library's Windows line end.
        const std::string& err = client.Stderr();
        EXPECT_EQ(err.find(c.Says), 0u) << err;
        EXPECT_EQ(err.find("\r\n"), err.size() - 2) << err;
        EXPECT_EQ(client.BytesReceived(), 0u) << "nothing reaches the caller";
    }
}

// A test hook makes a minute last a second and a half here.
TEST(WineDoor, ACallerWhoTypesNothingIsToldAndTheDoorEnds) {
    ASSERT_EQ(WineSetupProblem(), "");
    BbsOptions options = WineDoorOptions(MakeTempDirectory());
    options.Env.emplace_back("VORNAPP_TEST_MINUTE_MS", "1500");
    options.Args.insert(options.Args.end(), {"--idle-minutes", "1"});
    BbsClient client;
    ASSERT_TRUE(client.Start(options)) << client.Error();
    ASSERT_TRUE(client.WaitUntil([&] { return IntroPromptShown(client); }, Timeout)) << DescribeScreen(client);
    ASSERT_TRUE(client.WaitForText("No key was pressed for 1 minute: the door has closed.", Timeout, 25))
        << DescribeScreen(client);
    ExitResult end = client.WaitForExit(Timeout);
    ASSERT_TRUE(end.Exited);
    EXPECT_EQ(end.Code, 0);
}

// Ctrl-C from the caller is the console's Ctrl-Break.
TEST(WineDoor, CtrlCFromTheCallerIsCtrlBreak) {
    ASSERT_EQ(WineSetupProblem(), "");
    BbsClient client;
    ASSERT_TRUE(client.Start(WineDoorOptions(MakeTempDirectory()))) << client.Error();
    ASSERT_TRUE(client.WaitUntil([&] { return IntroPromptShown(client); }, Timeout)) << DescribeScreen(client);
    client.Send("\x03");
    ExitResult end = client.WaitForExit(Timeout);
    ASSERT_TRUE(end.Exited);
    EXPECT_EQ(end.Code, 255);
    EXPECT_TRUE(client.ScreenContains("^C")) << DescribeScreen(client);
}

// A save that fails is one line on standard error and in the log, before
// the end line, as on Linux; what has the file's name stays. (Wine follows
// the host's symbolic links: a link of that name is replaced by the file,
// never written through.)
TEST(WineDoor, ASaveFailureIsOneLineOnStandardErrorAndInTheLog) {
    ASSERT_EQ(WineSetupProblem(), "");
    const struct {
        const char* What;
        int (*Make)(const char* path);
        int Status;
        const char* Line;
    } cases[] = {
        {"a folder", [](const char* path) { return mkdir(path, 0700); }, 21,
         "Runtime error 021 at Rewrite(.APP): a folder of that name is in the way"},
        {"a FIFO", [](const char* path) { return mkfifo(path, 0600); }, 17,
         "Runtime error 017 at Rewrite(.APP): something that is no regular file has that name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string directory = MakeTempDirectory();
        ASSERT_EQ(mkdir((directory + "/42").c_str(), 0700), 0);
        ASSERT_EQ(c.Make((directory + "/42/.APP").c_str()), 0);
        BbsOptions options = WineDoorOptions(directory);
        options.Args.insert(options.Args.end(), {"--log", "door.log"});
        BbsClient client;
        ASSERT_TRUE(client.Start(options)) << client.Error();
        ASSERT_TRUE(client.WaitUntil([&] { return IntroPromptShown(client); }, Timeout)) << DescribeScreen(client);
        client.Send("\r");
        ASSERT_TRUE(WaitForMainMenu(client, Timeout)) << DescribeScreen(client);
        ASSERT_TRUE(ChooseSaveAndWaitForItsPrompt(client, Timeout)) << DescribeScreen(client);
        client.Send("\r");
        ExitResult end = client.WaitForExit(Timeout);
        ASSERT_TRUE(end.Exited);
        EXPECT_EQ(end.Code, c.Status);
        EXPECT_EQ(client.Stderr(), std::string("vornapp: the caller's application was not saved: ") + c.Line + "\r\n");
        const std::string log = ReadWholeFile(directory + "/door.log");
        const size_t failed = log.find(std::string("]: save failed: ") + c.Line + ", node 1, record 42");
        EXPECT_NE(failed, std::string::npos) << log;
        EXPECT_GT(log.find("]: end: status " + std::to_string(c.Status) + " (error), node 1, record 42"), failed) << log;
        struct stat st {};
        EXPECT_EQ(lstat((directory + "/42/.APP").c_str(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode)) << "what had the name stays";
    }
}

// One door of a caller ending leaves the folder to another of his that is
// in it, which then saves there.
TEST(WineDoor, OneDoorEndingLeavesTheFolderToAnotherOfTheSameCaller) {
    ASSERT_EQ(WineSetupProblem(), "");
    EXPECT_EQ(RunTwoDoorsOfOneCaller(WineDoorOptions(MakeTempDirectory()), Timeout), "");
}
