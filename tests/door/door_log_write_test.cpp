// A log line that cannot be written (a full disk, here a file-size limit)
// is said once on standard error; the run goes on. On a disk that fills
// up, a line is whole in the file or not there: every line read back
// starts with the time, the next door's line too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "door/door_log.h"

TEST(DoorLogWrite, AFailingWriteIsSaidOnceOnStandardError) {
    char pattern[] = "/tmp/vornapp-log-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string log = std::string(pattern) + "/door.log";
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    std::fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(err[1], 2);
        close(err[0]);
        std::string message;
        if (!OpenDoorLog(log, message)) _exit(3);
        DoorLog("start: the first line fits");
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{40, 40};
        setrlimit(RLIMIT_FSIZE, &limit);
        for (int i = 0; i < 3; ++i) DoorLog("end: this one does not");
        _exit(0);
    }
    close(err[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(n));
    close(err[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(said, "vornapp: cannot write the log " + log + ": File too large; its lines are lost\n");
    std::remove(log.c_str());
    rmdir(pattern);
}

namespace {

// In a child: a file system of 16 KB of its own over `path`, in a mount
// namespace of the child's own (a user namespace too when not root).
bool SmallDiskAt(const std::string& path) {
    if (unshare(geteuid() == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    return mount("vornapp-full", path.c_str(), "tmpfs", 0, "size=16k") == 0;
}

// Fills the file system to the last byte with `path`.
bool FillDisk(const std::string& path) {
    int filler = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (filler < 0) return false;
    const std::string block(512, 'f');
    while (write(filler, block.data(), block.size()) > 0) {
    }
    const bool full = errno == ENOSPC;
    close(filler);
    return full;
}

// "2027-01-04 07:30:07 +0000 vornapp[1234]: ": the time and the process,
// once, at the start.
bool StartsWithTheTime(const std::string& line) {
    const std::string shape = "dddd-dd-dd dd:dd:dd sdddd vornapp[";
    if (line.size() <= shape.size()) return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        const char c = line[i];
        const bool fits = shape[i] == 'd'   ? c >= '0' && c <= '9'
                          : shape[i] == 's' ? c == '+' || c == '-'
                                            : c == shape[i];
        if (!fits) return false;
    }
    return line.find("vornapp[", shape.size()) == std::string::npos;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Runs `body` in a child whose standard error is returned; its exit status in `status`.
template <typename F>
std::string InChild(F body, int& status) {
    int err[2];
    if (pipe(err) != 0) return "no pipe";
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        dup2(err[1], 2);
        close(err[0]);
        _exit(body());
    }
    close(err[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(n));
    close(err[0]);
    waitpid(child, &status, 0);
    status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return said;
}

}  // namespace

TEST(DoorLogWrite, OnAFullDiskEveryLineIsWholeAndTheNextDoorsStartsOnItsOwn) {
    char pattern[] = "/tmp/vornapp-log-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string disk = pattern;
    int status = 0;
    // One child is the disk's world: in it, a door writes while the disk
    // fills up, then, once there is room again, another door (a process of
    // its own) writes too; what the file holds is handed back.
    const std::string said = InChild(
        [&] {
            if (!SmallDiskAt(disk)) return 77;
            const std::string log = disk + "/door.log";
            std::string message;
            if (!OpenDoorLog(log, message)) return 3;
            DoorLog("start: DOOR32.SYS /bbs/node1/door32.sys, node 1, record 12, standard I/O, 60 minutes left");
            if (!FillDisk(disk + "/filler")) return 4;
            // The log's last block has room for some lines more; one is cut
            // short by the disk, the rest do not fit at all.
            for (int i = 0; i < 80; ++i) DoorLog("start: DOOR32.SYS line " + std::to_string(i) + " of a full disk");
            unlink((disk + "/filler").c_str());
            std::fflush(nullptr);
            pid_t next = fork();
            if (next == 0) {
                if (!OpenDoorLog(log, message)) _exit(3);
                DoorLog("start: DOOR32.SYS /bbs/node2/door32.sys, node 2, record 13, standard I/O, 60 minutes left");
                _exit(0);
            }
            int nextStatus = 0;
            waitpid(next, &nextStatus, 0);
            DoorLog("end: status 0, node 1, record 12");
            std::ifstream in(log, std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            std::FILE* copy = std::fopen((std::string(pattern) + ".copy").c_str(), "wb");
            if (copy == nullptr) return 5;
            std::fwrite(bytes.data(), 1, bytes.size(), copy);
            std::fclose(copy);
            return 0;
        },
        status);
    rmdir(pattern);
    if (status == 77) GTEST_SKIP() << "no small file system can be mounted here";
    ASSERT_EQ(status, 0) << said;
    EXPECT_EQ(said,
              "vornapp: cannot write the log " + disk + "/door.log: No space left on device; its lines are lost\n");
    const std::string copy = std::string(pattern) + ".copy";
    std::ifstream in(copy, std::ios::binary);
    std::vector<std::string> lines;
    bool endsWithLineEnd = false;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
        endsWithLineEnd = !in.eof();
    }
    std::remove(copy.c_str());
    EXPECT_TRUE(endsWithLineEnd);
    ASSERT_GE(lines.size(), 4u);
    int fitted = 0;
    for (const std::string& line : lines) {
        EXPECT_TRUE(StartsWithTheTime(line)) << line;
        fitted += line.find(" of a full disk") != std::string::npos;
        EXPECT_TRUE(EndsWith(line, " of a full disk") || EndsWith(line, "minutes left") || EndsWith(line, "record 12"))
            << "whole: " << line;
    }
    EXPECT_GT(fitted, 0);
    EXPECT_LT(fitted, 80);
    EXPECT_NE(lines[lines.size() - 2].find("node 2, record 13"), std::string::npos) << lines[lines.size() - 2];
    EXPECT_NE(lines.back().find("]: end: status 0, node 1, record 12"), std::string::npos) << lines.back();
    std::printf(
        "the log after a full disk: %zu lines, %d of the 80 written on the full disk; its first and last four:\n",
        lines.size(), fitted);
    std::printf("  %s\n  ...\n", lines[0].c_str());
    for (size_t i = lines.size() - 4; i < lines.size(); ++i) std::printf("  %s\n", lines[i].c_str());
}

TEST(DoorLogWrite, ALineEndInTheTextIsNoLineOfItsOwn) {
    const std::string line =
        DoorLogLine("2027-01-04 07:30:07 +0000", 42, "start: DOOR32.SYS /bbs/a\n2027-01-04 end: status 0\r\t, node 1");
    EXPECT_EQ(line,
              "2027-01-04 07:30:07 +0000 vornapp[42]: start: DOOR32.SYS /bbs/a?2027-01-04 end: status 0??, node 1\n");
}

TEST(DoorLogWrite, ALineAnotherDoorToreIsEndedBeforeTheNextOne) {
    // What a door killed in the middle of a write on a full disk left.
    char pattern[] = "/tmp/vornapp-log-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string log = std::string(pattern) + "/door.log";
    {
        std::ofstream torn(log, std::ios::binary);
        torn << "2027-01-04 07:30:07 +0000 vornapp[27728]: sta";
    }
    int status = 0;
    InChild(
        [&] {
            std::string message;
            if (!OpenDoorLog(log, message)) return 3;
            DoorLog("start: DOOR32.SYS door32.sys, node 2, record 13");
            return 0;
        },
        status);
    EXPECT_EQ(status, 0);
    std::ifstream in(log, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "2027-01-04 07:30:07 +0000 vornapp[27728]: sta");
    EXPECT_TRUE(StartsWithTheTime(lines[1])) << lines[1];
    EXPECT_TRUE(EndsWith(lines[1], "]: start: DOOR32.SYS door32.sys, node 2, record 13")) << lines[1];
    std::remove(log.c_str());
    rmdir(pattern);
}
