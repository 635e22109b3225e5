// The door's link to its caller: bad drop files refused before a byte goes
// out, the caller hanging up anywhere, Enter and telnet as clients send
// them, and the caller's time and idle limits.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bbs_client.h"
#include "screen_snapshot.h"
#include "vornapp_session.h"

namespace {

constexpr int Timeout = 20000;
// What a door whose caller hung up ends with.
constexpr int CarrierLostStatus = 129;

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

class DoorLink : public ::testing::Test {
protected:
    void SetUp() override { options.Directory = MakeTempDirectory(); }

    void StartDoor() {
        if (options.DropFile.empty()) options.DropFile = DoorDropFile(2, options.SocketFd);
        ASSERT_TRUE(client.Start(options)) << client.Error();
    }

    void ToMainMenu() {
        ASSERT_TRUE(client.WaitUntil([&] { return IntroPromptShown(client); }, Timeout)) << DescribeScreen(client);
        client.Send("\r");
        ASSERT_TRUE(WaitForMainMenu(client, Timeout)) << DescribeScreen(client);
    }

    void ToForm() {
        ToMainMenu();
        client.Send("\r");
        ASSERT_TRUE(client.WaitForText("BBS Name   :", Timeout)) << DescribeScreen(client);
    }

    void ExpectHungUp(const char* where) {
        ExitResult end = client.WaitForExit(Timeout);
        ASSERT_FALSE(end.TimedOut) << "still running after the caller hung up " << where;
        EXPECT_TRUE(end.Exited) << where << ": signal " << end.Signal;
        EXPECT_EQ(end.Code, CarrierLostStatus) << where;
    }

    BbsOptions options;
    BbsClient client;
};

// Each bad drop file: one line naming the file and the line, status 1, and
// not a byte to the caller.
TEST_F(DoorLink, BadDropFilesAreRefusedBeforeAnythingIsSent) {
    const int fd = options.SocketFd;
    const std::string good = DoorDropFile(2, fd);
    const struct {
        const char* Why;
        std::string Drop;
        std::vector<std::string> Args;
        const char* Says;
    } cases[] = {
        {"a missing file", "", {"--door32", "NOPE.SYS"}, "vornapp: NOPE.SYS: cannot read the drop file: No such file"},
        {"six lines", Lines({"2", std::to_string(fd), "38400", "Synchronet", "42", "Alex"}), {},
         "vornapp: DOOR32.SYS line 7: missing"},
        {"a handle that is not open", DoorDropFile(2, 77), {},
         "vornapp: DOOR32.SYS line 2: the comm handle 77 is not an open descriptor"},
        {"a handle that is not a socket", DoorDropFile(2, 0), {},
         "vornapp: DOOR32.SYS line 2: the comm handle 0 is not a socket"},
        {"a record that is not a number", DoorDropFile(2, fd, "x"), {},
         "vornapp: DOOR32.SYS line 5: the user record number must be a plain number, not 'x'"},
        {"a record that is a path", DoorDropFile(2, fd, "../1"), {}, "vornapp: DOOR32.SYS line 5: "},
        {"minutes that are not a number", Lines({"2", std::to_string(fd), "38400", "Synchronet", "42", "Alex", "Alex",
                                                 "50", "lots", "1", "1"}),
         {}, "vornapp: DOOR32.SYS line 9: the minutes left must be a number, not 'lots'"},
        {"a serial port", DoorDropFile(1, fd), {}, "vornapp: DOOR32.SYS line 1: comm type 1 (a serial port)"},
        {"plain ASCII", DoorDropFile(2, fd, "42", 60, 0), {}, "vornapp: DOOR32.SYS line 10: emulation 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        BbsOptions o = options;
        o.Directory = MakeTempDirectory();
        o.DropFile = c.Drop;
        o.Args = c.Args;
        BbsClient door;
        ASSERT_TRUE(door.Start(o)) << door.Error();
        ExitResult end = door.WaitForExit(Timeout);
        ASSERT_TRUE(end.Exited);
        EXPECT_EQ(end.Code, 1);
        EXPECT_EQ(door.BytesReceived(), 0u) << "sent to the caller: " << door.Output();
        const std::string& err = door.Stderr();
        EXPECT_EQ(err.find(c.Says), 0u) << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
        struct stat st {};
        EXPECT_NE(stat((o.Directory + "/42").c_str(), &st), 0) << "a folder made for a refused caller";
    }
}

TEST_F(DoorLink, ACallerFolderThatIsAFileIsRefused) {
    std::FILE* f = std::fopen((options.Directory + "/42").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    StartDoor();
    ExitResult end = client.WaitForExit(Timeout);
    EXPECT_EQ(end.Code, 1);
    EXPECT_EQ(client.BytesReceived(), 0u);
    // One line that says where: the host may keep no more than that.
    char* where = realpath(options.Directory.c_str(), nullptr);
    ASSERT_NE(where, nullptr);
    EXPECT_EQ(client.Stderr(), "vornapp: the caller's folder '42' in " + std::string(where) + " is not a folder\n");
    std::free(where);
}

TEST_F(DoorLink, HangingUpInAFieldEndsTheDoor) {
    StartDoor();
    ToForm();
    client.Send("The Quiet");
    ASSERT_TRUE(client.WaitForText("The Quiet", Timeout, 11)) << DescribeScreen(client);
    client.CloseLink();
    ExpectHungUp("in a field");
}

TEST_F(DoorLink, HangingUpDuringTheFadeEndsTheDoor) {
    options.Cterm = true;
    StartDoor();
    ASSERT_TRUE(client.WaitUntil([&] { return IntroPromptShown(client); }, Timeout)) << DescribeScreen(client);
    client.Send("\r");
    ASSERT_TRUE(client.WaitUntil([&] { return client.Output().find("\033]4;") != std::string::npos; }, Timeout))
        << "the fade has not begun";
    client.CloseLink();
    ExpectHungUp("during the fade");
}

TEST_F(DoorLink, HangingUpDuringTheChirpsEndsTheDoor) {
    options.Cterm = true;  // the chirps reach a CTerm as music, so the test sees them begin
    StartDoor();
    ToMainMenu();
    for (int i = 1; i < 6; ++i) client.Send("\033[B");
    ASSERT_TRUE(client.WaitUntil([&] { return MenuBarEntry(client) == 6; }, Timeout)) << DescribeScreen(client);
    client.ClearOutput();
    client.Send("\r");
    ASSERT_TRUE(client.WaitUntil([&] { return client.Output().find("\033[|") != std::string::npos; }, Timeout))
        << "the chirps have not begun";
    client.CloseLink();
    ExpectHungUp("during the chirps");
}

// The quit screen stays on the caller's screen once the chirps are over, for
// the door's wait (3 s), before the door ends; a key ends that wait. The
// wait begins as the door gives the terminal its own palette back (a
// CTerm's OSC 104), which is what the clock here starts from.
TEST_F(DoorLink, TheQuitScreenStaysUntilAKeyOrItsTime) {
    using Clock = std::chrono::steady_clock;
    auto quitAndWait = [this](bool key, int64_t& shownMs, int64_t& waitedMs) {
        BbsOptions o = options;
        o.Directory = MakeTempDirectory();
        o.Cterm = true;
        o.DropFile = DoorDropFile(2, o.SocketFd);
        BbsClient door;
        ASSERT_TRUE(door.Start(o)) << door.Error();
        ASSERT_TRUE(door.WaitUntil([&] { return IntroPromptShown(door); }, Timeout)) << DescribeScreen(door);
        door.Send("\r");
        ASSERT_TRUE(WaitForMainMenu(door, Timeout)) << DescribeScreen(door);
        for (int i = 1; i < 6; ++i) door.Send("\033[B");
        ASSERT_TRUE(door.WaitUntil([&] { return MenuBarEntry(door) == 6; }, Timeout)) << DescribeScreen(door);
        door.Send("\r");
        ASSERT_TRUE(door.WaitForText("Call Harbor Light BBS", Timeout)) << DescribeScreen(door);
        const Clock::time_point shown = Clock::now();
        auto paletteBack = [&] {
            for (const std::string& osc : door.OscSeen())
                if (osc == "104") return true;
            return false;
        };
        ASSERT_TRUE(door.WaitUntil(paletteBack, Timeout)) << "the door's end never began";
        const Clock::time_point waiting = Clock::now();
        if (key) door.Send("\r");
        ExitResult end = door.WaitForExit(Timeout);
        const Clock::time_point ended = Clock::now();
        ASSERT_TRUE(end.Exited);
        EXPECT_EQ(end.Code, 0);
        EXPECT_TRUE(door.ScreenContains("Call Harbor Light BBS")) << "the last screen is the quit screen";
        shownMs = std::chrono::duration_cast<std::chrono::milliseconds>(ended - shown).count();
        waitedMs = std::chrono::duration_cast<std::chrono::milliseconds>(ended - waiting).count();
    };
    int64_t shownMs = 0, waitedMs = 0, shownWithKeyMs = 0, waitedWithKeyMs = 0;
    quitAndWait(false, shownMs, waitedMs);
    quitAndWait(true, shownWithKeyMs, waitedWithKeyMs);
    // The chirps (1.6 s) and the wait: the screen is up for longer than the
    // wait alone, however fast the machine.
    EXPECT_GE(shownMs, 3000);
    EXPECT_GE(waitedMs, 2500) << "the wait seen from its start";
    EXPECT_LT(waitedWithKeyMs, waitedMs - 1500) << "the key did not end the wait";
}

// A caller who hangs up once the save has begun still leaves the whole file.
// (A hang-up that comes with the key that starts the save ends the door at
// the prompt, before anything is written.)
TEST_F(DoorLink, HangingUpAsTheSaveBeginsLeavesTheWholeFile) {
    options.DropFile = DoorDropFile(2, options.SocketFd, "9");
    StartDoor();
    ToMainMenu();
    for (int i = 1; i < 5; ++i) client.Send("\033[B");
    ASSERT_TRUE(client.WaitUntil([&] { return MenuBarEntry(client) == 5; }, Timeout)) << DescribeScreen(client);
    client.Send("\r");
    ASSERT_TRUE(client.WaitForText("Cool......", Timeout, 1)) << DescribeScreen(client);
    client.WaitForSettle(150, Timeout);
    client.Send("\r");
    // Hung up as soon as the file is there: the save goes on to its end.
    const std::string file = options.Directory + "/9/.APP";  // no first name typed
    struct stat st {};
    ASSERT_TRUE(client.WaitUntil([&] { return stat(file.c_str(), &st) == 0; }, Timeout));
    client.CloseLink();
    ExpectHungUp("as the save began");
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("Please accept my application into Vorn Net"), std::string::npos) << saved;
    EXPECT_NE(saved.find("I want these echo's turned on!"), std::string::npos) << saved;
    ASSERT_GE(saved.size(), 2u);
    EXPECT_NE(saved.substr(saved.size() - 2), "\r\n") << "the nodelist line ends the file, with no line end after it";
}

TEST_F(DoorLink, ClosedPipesEndTheDoorAtThePrompt) {
    options.Link = BbsLink::Pipes;
    options.DropFile = DoorDropFile(0, 0);
    StartDoor();
    ASSERT_TRUE(client.WaitUntil([&] { return IntroPromptShown(client); }, Timeout)) << DescribeScreen(client);
    client.CloseLink();
    ExpectHungUp("at the intro's prompt");
}

// Telnet clients end a line with CR LF or CR NUL: one Enter each, never two.
TEST_F(DoorLink, EnterAsCrLfAndCrNulIsOneKey) {
    StartDoor();
    ToForm();
    client.Send(std::string("The Quiet Harbor\r\nAlex\r\0Sampleton\r\n12 Main St.", 46));
    ASSERT_TRUE(client.WaitForText("12 Main St.", Timeout, 13)) << DescribeScreen(client);
    EXPECT_EQ(client.Text(21, 11, 16), "The Quiet Harbor");
    EXPECT_EQ(client.Text(21, 12, 5), "Alex ");
    EXPECT_EQ(client.Text(53, 12, 10), "Sampleton ");
    EXPECT_EQ(client.Text(21, 13, 11), "12 Main St.") << "the address is the fourth field, none skipped";
}

// Telnet commands from the client never reach a field, even split across
// reads; IAC IAC is the data byte 255. (The door's own 255s go out doubled:
// no screen shows one, so that is left to the link's unit tests.)
TEST_F(DoorLink, TelnetCommandsAreTakenOut) {
    StartDoor();
    ToForm();
    client.Send("The Quiet Harbor\rAlex\rSampleton\r");
    static const char commands[] =
        "\xff\xfd\x01"                          // IAC DO ECHO
        "\xff\xfb\x03"                          // IAC WILL SUPPRESS-GO-AHEAD
        "\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0"  // IAC SB NAWS 80x25 IAC SE
        "\xff\xf1";                             // IAC NOP
    client.SendRaw(std::string(commands, sizeof commands - 1));
    client.SendRaw("12 Main");
    client.SendRaw(std::string("\xff\xfa\x18\x00", 4));  // a subnegotiation split across writes
    client.WaitForSettle(100, Timeout);
    client.SendRaw(std::string("ANSI\xff\xf0", 6));
    // IAC IAC is the data byte 255, which no field takes.
    client.SendRaw(std::string(" St.\xff\xff!", 7));
    ASSERT_TRUE(client.WaitForText("12 Main St.!", Timeout, 13)) << DescribeScreen(client);
    EXPECT_EQ(client.Text(21, 13, 13), "12 Main St.!░") << DescribeScreen(client);
    EXPECT_EQ(client.TelnetFaults(), 0) << "a lone IAC from the door";
}

// A test hook makes a minute last a few seconds here.
TEST_F(DoorLink, TheCallersTimeRunsOutAfterAWarningAndTheSaveStays) {
    options.Env = {{"VORNAPP_TEST_MINUTE_MS", "6000"}};
    options.DropFile = DoorDropFile(2, options.SocketFd, "7", 2);
    StartDoor();
    ToMainMenu();
    for (int i = 1; i < 5; ++i) client.Send("\033[B");
    ASSERT_TRUE(client.WaitUntil([&] { return MenuBarEntry(client) == 5; }, Timeout)) << DescribeScreen(client);
    client.Send("\r");
    ASSERT_TRUE(client.WaitForText("Cool......", Timeout, 1)) << DescribeScreen(client);
    client.WaitForSettle(150, Timeout);
    client.Send("\r");
    const std::string file = options.Directory + "/7/.APP";  // no first name typed
    struct stat st {};
    ASSERT_TRUE(client.WaitUntil([&] { return stat(file.c_str(), &st) == 0; }, Timeout));
    ASSERT_TRUE(client.WaitForText("You have one minute left in this door.", Timeout, 25)) << DescribeScreen(client);
    EXPECT_EQ(client.CellAt(40, 25).Background, 4) << "the notice stands out";
    ASSERT_TRUE(client.WaitForText("Your time is up", Timeout, 25)) << DescribeScreen(client);
    ExitResult end = client.WaitForExit(Timeout);
    ASSERT_TRUE(end.Exited);
    EXPECT_EQ(end.Code, 0);
    EXPECT_EQ(client.Stderr(), "");
    std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("Please accept my application into Vorn Net"), std::string::npos) << saved;
}

TEST_F(DoorLink, ACallerWhoTypesNothingIsToldAndTheDoorEnds) {
    options.Env = {{"VORNAPP_TEST_MINUTE_MS", "1500"}};
    options.Args = {"--door32", "DOOR32.SYS", "--idle-minutes", "1"};
    StartDoor();
    ASSERT_TRUE(client.WaitUntil([&] { return IntroPromptShown(client); }, Timeout)) << DescribeScreen(client);
    ASSERT_TRUE(client.WaitForText("No key was pressed for 1 minute: the door has closed.", Timeout, 25))
        << DescribeScreen(client);
    ExitResult end = client.WaitForExit(Timeout);
    ASSERT_TRUE(end.Exited);
    EXPECT_EQ(end.Code, 0);
}

// Ctrl-C from the caller is the console's Ctrl-Break.
TEST_F(DoorLink, CtrlCIsCtrlBreak) {
    StartDoor();
    ToForm();
    client.Send("\x03");
    ExitResult end = client.WaitForExit(Timeout);
    ASSERT_TRUE(end.Exited);
    EXPECT_EQ(end.Code, 255);
    EXPECT_TRUE(client.ScreenContains("^C")) << DescribeScreen(client);
}

}  // namespace

namespace {

// On a link too slow for every frame of a fade, frames are dropped but the
// fade still ends on black before the next screen comes.
TEST_F(DoorLink, AFadeOnASlowLinkStillEndsOnBlack) {
    options.Cterm = true;
    options.BytesPerSecond = 960;
    StartDoor();
    ASSERT_TRUE(client.WaitUntil([&] { return IntroPromptShown(client); }, Timeout)) << DescribeScreen(client);
    client.WaitForSettle(150, Timeout);
    const size_t before = client.Output().size();
    client.Send("\r");
    ASSERT_TRUE(WaitForMainMenu(client, Timeout)) << DescribeScreen(client);
    const std::string fade = client.Output().substr(before);
    const size_t menu = fade.find("Apply to Vorn Net");
    ASSERT_NE(menu, std::string::npos);
    // Follow the terminal's palette up to the main screen: at some point
    // every entry the fade changed stands at black.
    std::string entry[16];
    int changes = 0;
    bool allBlack = false;
    for (size_t at = fade.find("\033]4;"); at < menu; at = fade.find("\033]4;", at + 1)) {
        size_t semicolon = fade.find(';', at + 4);
        size_t rgb = fade.find("rgb:", semicolon);
        ASSERT_NE(rgb, std::string::npos);
        int index = std::stoi(fade.substr(at + 4, semicolon - at - 4));
        ASSERT_TRUE(index >= 0 && index < 16) << index;
        entry[index] = fade.substr(rgb + 4, 8);
        ++changes;
        bool black = true;
        for (const std::string& value : entry) black = black && (value.empty() || value == "00/00/00");
        allBlack = allBlack || black;
    }
    EXPECT_GT(changes, 0);
    EXPECT_TRUE(allBlack) << "the fade never reached black on the caller's screen";
}

}  // namespace

// ESCDELAY sets the door's lone-Escape wait: an arrow key whose bytes come
// 120 ms apart on a slow link is an arrow with ESCDELAY=400, not an Escape
// that ends the menu.
TEST_F(DoorLink, EscDelayKeepsASplitArrowKeyAnArrow) {
    options.Env = {{"ESCDELAY", "400"}};
    StartDoor();
    ToMainMenu();
    client.Send("\033");
    usleep(120000);
    client.Send("[B");
    ASSERT_TRUE(client.WaitUntil([&] { return MenuBarEntry(client) == 2; }, Timeout)) << DescribeScreen(client);
    EXPECT_FALSE(client.ScreenContains("No Choice Was Made"));
    EXPECT_TRUE(client.Running());
    client.CloseLink();
    client.WaitForExit(Timeout);
}

// A caller with no minutes left is told so at once, on an empty screen.
TEST_F(DoorLink, NoMinutesLeftIsToldAtOnce) {
    options.DropFile = DoorDropFile(2, options.SocketFd, "42", 0);
    StartDoor();
    ExitResult end = client.WaitForExit(Timeout);
    ASSERT_TRUE(end.Exited);
    EXPECT_EQ(end.Code, 0);
    EXPECT_TRUE(client.ScreenContains("Your time is up: the door has closed. Goodbye!")) << DescribeScreen(client);
    EXPECT_FALSE(client.ScreenContains("Bitwhistle")) << "nothing of the intro";
}
