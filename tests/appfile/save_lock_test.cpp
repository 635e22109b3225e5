// Two saves of the same file at once (one caller on two nodes, two runs in
// one folder): each puts its whole file in place in one step, so that the
// file is always one whole application, and neither waits for the other or
// for a lock another program holds on the file.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>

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

// A child that saves once `go` has a byte to read. `notMine` are closed in
// the child: a lock on them would be the child's too.
pid_t StartSaver(void (*answers)(), int go, std::initializer_list<int> notMine = {}) {
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        for (int handle : notMine) close(handle);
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

// The child's exit status, or -2 when it has not ended in `seconds` (it is
// then killed). Waits for the child's end itself (its pidfd becomes
// readable), bounded.
int ExitStatusWithin(pid_t child, int seconds) {
    const int ending = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    if (ending >= 0) {
        pollfd ended{ending, POLLIN, 0};
        int ready;
        while ((ready = poll(&ended, 1, seconds * 1000)) < 0 && errno == EINTR) {
        }
        close(ending);
        if (ready > 0) return ExitStatusOf(child);
    }
    kill(child, SIGKILL);
    ExitStatusOf(child);
    return -2;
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
    for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_EQ(entry.path().filename().string(), "Alex.APP") << "no new file of either save stays";
    // Which save ends last is up to the machine; either may.
    std::printf("the longer application ended %d of %d rounds\n", endedLonger, Rounds);
}

TEST_F(SaveLockTest, LocksAnotherProgramHoldsOnTheFileHoldNothingUp) {
    const std::string whole = SavedAlone(LongApplication);
    // A stuck program's locks of every kind on the old file.
    WriteWholeFile("Alex.APP", "Hey Zarin, \r\n\r\nPlease accept");
    int other = open("Alex.APP", O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    struct flock whole_file {};
    whole_file.l_type = F_WRLCK;
    whole_file.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(other, F_OFD_SETLK, &whole_file), 0) << std::strerror(errno);
    int another = open("Alex.APP", O_RDWR | O_CLOEXEC);
    ASSERT_GE(another, 0);
    ASSERT_EQ(flock(another, LOCK_EX), 0) << std::strerror(errno);

    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t saver = StartSaver(LongApplication, go[0], {other, another});
    ASSERT_GT(saver, 0);
    close(go[0]);
    ASSERT_EQ(write(go[1], "g", 1), 1);
    close(go[1]);
    // Bounded generously: a save that waited would be killed here.
    EXPECT_EQ(ExitStatusWithin(saver, 20), 0);
    EXPECT_EQ(ReadWholeFile("Alex.APP"), whole);
    close(another);
    close(other);
}
