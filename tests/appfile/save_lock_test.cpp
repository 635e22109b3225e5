// Two saves of the same file at once (one caller on two nodes, two runs in
// one folder): the second waits until the first has closed the file, then
// replaces it, so that the file is always one whole application.
#include <fcntl.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include "save_fixture.h"
#include "two_applications.h"

namespace {

// In a child: one save, and its end as the child's exit status (0 when it
// returned).
[[noreturn]] void SaveAndExit(void (*answers)()) {
    answers();
    HeadlessType("\r\r");
    int status = EndStatusOf([] { SaveApplication(); });
    _exit(status < 0 ? 0 : status);
}

// A child that saves once `go` has a byte to read. `notMine` is closed in
// the child: a lock on it would be the child's too.
pid_t StartSaver(void (*answers)(), int go, int notMine = -1) {
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        if (notMine >= 0) close(notMine);
        char byte;
        while (read(go, &byte, 1) < 0 && errno == EINTR) {
        }
        SaveAndExit(answers);
    }
    return child;
}

int ExitStatusOf(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// True once /proc/locks shows a request waiting for a lock on the file (the
// save in the child, held up by ours).
bool SomeoneWaitsFor(const char* name) {
    struct stat file {};
    if (stat(name, &file) != 0) return false;
    const std::string inode = ":" + std::to_string(file.st_ino) + " ";
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);)
        if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos) return true;
    return false;
}

}  // namespace

using SaveLockTest = SaveTest;

TEST_F(SaveLockTest, TwoSavesAtOnceAlwaysLeaveOneWholeApplication) {
    const std::string longer = SavedAlone(LongApplication);
    const std::string shorter = SavedAlone(ShortApplication);
    ASSERT_GT(longer.size(), shorter.size() + 200);
    constexpr int Rounds = 200;
    int endedLonger = 0;
    for (int round = 0; round < Rounds; ++round) {
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        // Both children start from the same byte, one of them first by turns.
        pid_t first = StartSaver(round % 2 ? LongApplication : ShortApplication, go[0]);
        pid_t second = StartSaver(round % 2 ? ShortApplication : LongApplication, go[0]);
        ASSERT_GT(first, 0);
        ASSERT_GT(second, 0);
        close(go[0]);
        ASSERT_EQ(write(go[1], "gg", 2), 2);
        close(go[1]);
        EXPECT_EQ(ExitStatusOf(first), 0);
        EXPECT_EQ(ExitStatusOf(second), 0);
        const std::string saved = ReadWholeFile("Alex.APP");
        ASSERT_TRUE(saved == longer || saved == shorter)
            << "round " << round << ": " << saved.size() << " bytes, neither application whole";
        if (saved == longer) ++endedLonger;
    }
    // Which save ends last is up to the machine; either may.
    std::printf("the longer application ended %d of %d rounds\n", endedLonger, Rounds);
}

TEST_F(SaveLockTest, ASaveWaitsForTheFileToBeFreeThenReplacesIt) {
    const std::string whole = SavedAlone(LongApplication);
    // Another save's part: the file open and locked, its content half written.
    WriteWholeFile("Alex.APP", "Hey Zarin, \r\n\r\nPlease accept");
    int other = open("Alex.APP", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    struct flock whole_file {};
    whole_file.l_type = F_WRLCK;
    whole_file.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(other, F_OFD_SETLK, &whole_file), 0) << std::strerror(errno);

    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t saver = StartSaver(LongApplication, go[0], other);
    ASSERT_GT(saver, 0);
    close(go[0]);
    ASSERT_EQ(write(go[1], "g", 1), 1);
    close(go[1]);
    bool waited = false;
    for (int tries = 0; tries < 10000 && !waited; ++tries) {
        waited = SomeoneWaitsFor("Alex.APP");
        if (!waited) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(waited) << "the save never asked for the file";
    EXPECT_EQ(ReadWholeFile("Alex.APP"), "Hey Zarin, \r\n\r\nPlease accept") << "touched while it was not its own";

    // The other save ends: this one goes on at once and writes the whole file.
    ASSERT_EQ(write(other, "X", 1), 1);
    close(other);
    EXPECT_EQ(ExitStatusOf(saver), 0);
    EXPECT_EQ(ReadWholeFile("Alex.APP"), whole);
}
