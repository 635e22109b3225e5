// A save that cannot write its file, as the sysop sees it at an xterm: the
// save message stays, the runtime error report follows the key, the program
// ends with the error number and the terminal is usable again.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "vornapp_session.h"

namespace {

constexpr int Timeout = 20000;

struct FailureCase {
    const char* What;
    void (*Prepare)(const std::string& directory);
    int Status;
    const char* Report;
};

void MakeDirectoryInTheWay(const std::string& directory) {
    ASSERT_EQ(mkdir((directory + "/.APP").c_str(), 0755), 0);
}

// A link is not followed, to a device that is always full or anywhere else.
void LinkToAFullDisk(const std::string& directory) {
    ASSERT_EQ(symlink("/dev/full", (directory + "/.APP").c_str()), 0);
}

// A FIFO nobody reads: opening it to write would wait for ever.
void MakeFifoInTheWay(const std::string& directory) {
    ASSERT_EQ(mkfifo((directory + "/.APP").c_str(), 0644), 0);
}

const FailureCase Cases[] = {
    {"the file name is taken by a directory", MakeDirectoryInTheWay, 21, "Runtime error 021 at Rewrite(.APP)."},
    {"the file name is a link to a full disk", LinkToAFullDisk, 40, "Runtime error 040 at Rewrite(.APP)."},
    {"the file name is a FIFO", MakeFifoInTheWay, 17, "Runtime error 017 at Rewrite(.APP)."},
};

bool SavePromptShown(const PtyTerminal& term) {
    return term.RowText(1).rfind("Cool...... ", 0) == 0 && IntroPromptShown(term);
}

}  // namespace

TEST(SaveFailureE2e, ReportsTheErrorAndEndsWithItsNumber) {
    for (const FailureCase& c : Cases) {
        SCOPED_TRACE(c.What);
        const std::string directory = MakeTempDirectory();
        ASSERT_FALSE(directory.empty());
        c.Prepare(directory);

        PtyTerminal term;
        std::string why;
        ASSERT_TRUE(StartAtMainMenu(term, VornappOptions(80, 25, directory), Timeout, &why)) << why;
        for (int i = 0; i < 4; ++i) term.SendKey(PtyKey::Down);
        ASSERT_TRUE(term.WaitUntil([&] { return MenuBarEntry(term) == 5; }, Timeout)) << DescribeScreen(term);
        term.SendKey(PtyKey::Enter);
        ASSERT_TRUE(term.WaitUntil([&] { return SavePromptShown(term); }, Timeout)) << DescribeScreen(term);
        term.Send("x");

        ExitResult end = term.WaitForExit(Timeout);
        ASSERT_TRUE(end.Exited) << DescribeScreen(term);
        EXPECT_EQ(end.Code, c.Status);
        EXPECT_TRUE(term.ScreenContains(c.Report)) << DescribeScreen(term);
        // The message is still there: nothing was cleared before the report.
        EXPECT_EQ(term.RowText(1).rfind("Cool......", 0), 0u) << DescribeScreen(term);
        EXPECT_EQ(term.RowText(7).rfind("before you send it!", 0), 0u) << DescribeScreen(term);

        const termios& before = term.InitialModes();
        const termios after = term.Modes();
        EXPECT_EQ(after.c_lflag & (ICANON | ECHO | ISIG), before.c_lflag & (ICANON | ECHO | ISIG));
        EXPECT_EQ(after.c_iflag & ICRNL, before.c_iflag & ICRNL);
        EXPECT_EQ(after.c_oflag & OPOST, before.c_oflag & OPOST);

        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }
}
