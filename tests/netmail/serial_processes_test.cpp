// MSGID serials of processes that all start at once, as applicants do who
// save in the same instant: each gets a serial of its own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <vector>

#include "netmail/message.h"
#include "netmail/netmail_clock.h"

namespace {

// Applicants all send from the same temporary address: many of them saving
// the same application in the same instant must still get serials of their
// own. Each child stamps the same letter once the barrier pipe closes.
TEST(MessageSerial, DiffersBetweenProcessesStartedAtOneInstant) {
    constexpr int Processes = 200;
    int barrier[2], results[2];
    ASSERT_EQ(pipe(barrier), 0);
    ASSERT_EQ(pipe(results), 0);
    // One serial given here first: a forked child must not go on from it.
    NextMessageSerial();
    std::vector<pid_t> children;
    for (int i = 0; i < Processes; ++i) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(barrier[1]);
            char byte;
            while (read(barrier[0], &byte, 1) < 0) {
            }
            NetmailLetter letter;
            letter.FromName = "Alex Sampleton";
            letter.Body = "the same application\r";
            StampLetter(letter);
            uint32_t serial = letter.Serial;
            _exit(write(results[1], &serial, sizeof serial) == sizeof serial ? 0 : 1);
        }
        children.push_back(child);
    }
    close(barrier[0]);
    close(results[1]);
    close(barrier[1]);  // all of them go at once
    std::set<uint32_t> serials;
    uint32_t serial;
    int got = 0;
    while (read(results[0], &serial, sizeof serial) == sizeof serial) {
        serials.insert(serial);
        ++got;
    }
    close(results[0]);
    for (pid_t child : children) waitpid(child, nullptr, 0);
    EXPECT_EQ(got, Processes);
    EXPECT_EQ(serials.size(), static_cast<size_t>(got));
}

}  // namespace
