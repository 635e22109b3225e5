// The caller's folder shared by doors of one caller started and ended at
// once: every start gets in, none removes it from under another, and a
// folder removed meanwhile is made again.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "door/door_system.h"

namespace {

class DoorFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vornapp-folder-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Directory = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(Directory, ignored);
    }
    std::string Directory;
};

// In a child, in the working directory: `body`, whose failure line goes to
// `report` and makes the exit status 1.
template <typename F>
pid_t Child(const std::string& directory, int report, F body) {
    std::fflush(nullptr);
    pid_t child = fork();
    if (child != 0) return child;
    std::string what;
    if (chdir(directory.c_str()) != 0) _exit(2);
    bool ok = body(what);
    if (!ok) {
        what += "\n";
        (void)!write(report, what.data(), what.size());
    }
    _exit(ok ? 0 : 1);
}

int StatusOf(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

}  // namespace

TEST_F(DoorFolderTest, ManyStartsAndEndsOfOneRecordAtOnceAllGetIn) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    constexpr int Rounds = 10, Doors = 50;
    int failed = 0;
    for (int round = 0; round < Rounds; ++round) {
        pid_t doors[Doors];
        for (pid_t& door : doors)
            door = Child(Directory, report[1], [](std::string& what) {
                if (!EnterCallerFolder("12", what)) return false;
                LeaveCallerFolder();
                return true;
            });
        for (pid_t door : doors) failed += StatusOf(door) != 0;
    }
    close(report[1]);
    std::string lines;
    char buffer[4096];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) lines.append(buffer, static_cast<size_t>(n));
    close(report[0]);
    EXPECT_EQ(failed, 0) << lines;
    // Only the door that made it removes it, when no other is in it: it
    // may stay, but empty.
    std::error_code ignored;
    EXPECT_TRUE(!Exists(Directory + "/12") || std::filesystem::is_empty(Directory + "/12", ignored));
}

TEST_F(DoorFolderTest, OnlyAFolderThisRunMadeGoesAtItsEnd) {
    // One that was there before (an earlier call's, or a folder that is no
    // caller's at all), empty, stays; one the run made, empty, goes.
    ASSERT_EQ(mkdir((Directory + "/inbound").c_str(), 0700), 0);
    for (const char* folder : {"inbound", "12"}) {
        SCOPED_TRACE(folder);
        pid_t door = Child(Directory, 2, [&](std::string& what) {
            if (!EnterCallerFolder(folder, what)) return false;
            LeaveCallerFolder();
            return true;
        });
        EXPECT_EQ(StatusOf(door), 0);
    }
    EXPECT_TRUE(Exists(Directory + "/inbound"));
    EXPECT_FALSE(Exists(Directory + "/12"));
}

// Pipe ends closed however the test ends, so that no side waits for ever.
struct Pipe {
    int End[2] = {-1, -1};
    ~Pipe() {
        for (int& end : End) Close(end);
    }
    static void Close(int& end) {
        if (end >= 0) close(end);
        end = -1;
    }
};

TEST_F(DoorFolderTest, OneEndingLeavesItToAnotherAndASaveMakesItAgain) {
    Pipe go, ready;
    ASSERT_EQ(pipe(go.End), 0);
    ASSERT_EQ(pipe(ready.End), 0);
    // The door that stays: in, then (when told) its folder made again
    // after someone removed it, a file saved there, and out.
    pid_t staying = Child(Directory, 2, [&](std::string& what) {
        Pipe::Close(go.End[1]);
        Pipe::Close(ready.End[0]);
        if (!EnterCallerFolder("12", what)) return false;
        (void)!write(ready.End[1], "r", 1);
        char byte;
        if (read(go.End[0], &byte, 1) != 1) return false;
        if (!RemakeCallerFolder()) {
            what = "not made again";
            return false;
        }
        std::FILE* saved = std::fopen("Alex.APP", "w");
        if (saved == nullptr) return false;
        std::fclose(saved);
        LeaveCallerFolder();
        return true;
    });
    Pipe::Close(go.End[0]);
    Pipe::Close(ready.End[1]);
    char byte;
    ASSERT_EQ(read(ready.End[0], &byte, 1), 1);
    pid_t leaving = Child(Directory, 2, [](std::string& what) {
        if (!EnterCallerFolder("12", what)) return false;
        LeaveCallerFolder();
        return true;
    });
    EXPECT_EQ(StatusOf(leaving), 0);
    EXPECT_TRUE(Exists(Directory + "/12")) << "removed from under the other door";
    // Another program removes it; the staying door's save makes it again.
    EXPECT_EQ(rmdir((Directory + "/12").c_str()), 0);
    EXPECT_EQ(write(go.End[1], "g", 1), 1);
    EXPECT_EQ(StatusOf(staying), 0);
    EXPECT_TRUE(Exists(Directory + "/12/Alex.APP"));
}
