// A log line that cannot be written (a full disk, here a file-size limit)
// is said once on standard error; the run goes on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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
