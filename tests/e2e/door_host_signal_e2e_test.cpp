// The host's signals to a door whose caller's terminal answered at first and
// then went silent (its link still read): the door asks the terminal
// nothing more and waits for nothing. SIGHUP ends it with nothing sent;
// SIGTERM and SIGINT give the terminal its own look back first. A SIGHUP
// while the last screen stands ends the door with the program's own status.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <string>
#include <vector>

#include "bbs_client.h"
#include "vornapp_session.h"

namespace {

constexpr int Timeout = 20000;
constexpr const char* Question = "\033[6n";
constexpr const char* PaletteBack = "\033]104";

size_t Count(const std::string& text, const std::string& part, size_t from = 0) {
    size_t n = 0;
    for (size_t at = text.find(part, from); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

std::string LastLogLine(const std::string& path) {
    std::ifstream in(path);
    std::string last;
    for (std::string line; std::getline(in, line);) last = line;
    size_t at = last.find("]: ");
    return at == std::string::npos ? last : last.substr(at + 3);
}

BbsOptions SilentCallerDoor(const std::string& directory, BbsLink link) {
    BbsOptions o;
    o.Directory = directory;
    o.Link = link;
    o.Cterm = true;
    if (link == BbsLink::Socket) {
        o.DropFile = DoorDropFile(2, o.SocketFd);
        o.Args = {"--door32", "DOOR32.SYS", "--log", "door.log"};
    } else {
        o.DropFile = DoorDropFile(0, 0);
        o.Args = {"--door32", "DOOR32.SYS", "--stdio", "--log", "door.log"};
    }
    return o;
}

}  // namespace

TEST(DoorHostSignal, ASilentTerminalIsAskedNothingAfterTheSignal) {
    const struct {
        int Signal;
        int Status;
        const char* How;
        bool LookBack;  // the terminal's own palette and cursor given back
        BbsLink Link;
    } cases[] = {
        {SIGHUP, 129, "hang-up", false, BbsLink::Socket},
        {SIGTERM, 143, "signal 15", true, BbsLink::Socket},
        {SIGINT, 255, "signal 2", true, BbsLink::Socket},
        {SIGHUP, 129, "hang-up", false, BbsLink::Pipes},
        {SIGTERM, 143, "signal 15", true, BbsLink::Pipes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.How) + (c.Link == BbsLink::Pipes ? " on standard I/O" : " on a socket"));
        BbsOptions o = SilentCallerDoor(MakeTempDirectory(), c.Link);
        BbsClient door;
        ASSERT_TRUE(door.Start(o)) << door.Error();
        ASSERT_TRUE(door.WaitUntil([&] { return IntroPromptShown(door); }, Timeout)) << DescribeScreen(door);
        door.Send("\r");
        ASSERT_TRUE(WaitForMainMenu(door, Timeout)) << DescribeScreen(door);
        // The terminal falls silent; the next screen's question goes unanswered.
        door.SetAnswersPosition(false);
        const size_t asked = Count(door.Output(), Question);
        SendDown(door);
        SendEnter(door);
        ASSERT_TRUE(door.WaitUntil([&] { return Count(door.Output(), Question) > asked; }, Timeout))
            << DescribeScreen(door);
        const size_t mark = door.Output().size();
        ASSERT_EQ(kill(door.Pid(), c.Signal), 0);
        ExitResult end = door.WaitForExit(Timeout);
        ASSERT_TRUE(end.Exited);
        EXPECT_EQ(end.Code, c.Status);
        EXPECT_EQ(Count(door.Output(), Question, mark), 0u) << "a question after the signal";
        if (c.LookBack) {
            EXPECT_NE(door.Output().find(PaletteBack, mark), std::string::npos);
        }
        EXPECT_EQ(LastLogLine(o.Directory + "/door.log"),
                  "end: status " + std::to_string(c.Status) + " (" + c.How + "), node 1, record 42");
    }
}

TEST(DoorHostSignal, AHangUpSignalDuringTheLastScreenEndsWithTheProgramsStatus) {
    BbsOptions o = SilentCallerDoor(MakeTempDirectory(), BbsLink::Socket);
    BbsClient door;
    ASSERT_TRUE(door.Start(o)) << door.Error();
    ASSERT_TRUE(door.WaitUntil([&] { return IntroPromptShown(door); }, Timeout)) << DescribeScreen(door);
    door.Send("\r");
    ASSERT_TRUE(WaitForMainMenu(door, Timeout)) << DescribeScreen(door);
    const size_t before = door.Output().size();
    for (int i = 0; i < 5; ++i) SendDown(door);
    SendEnter(door);
    // The last screen has gone out (the terminal's own palette back with it).
    ASSERT_TRUE(door.WaitUntil([&] { return door.Output().find(PaletteBack, before) != std::string::npos; },
                               Timeout))
        << DescribeScreen(door);
    ASSERT_EQ(kill(door.Pid(), SIGHUP), 0);
    ExitResult end = door.WaitForExit(Timeout);
    ASSERT_TRUE(end.Exited);
    EXPECT_EQ(end.Code, 0);
    EXPECT_EQ(LastLogLine(o.Directory + "/door.log"), "end: status 0 (quit), node 1, record 42");
}
