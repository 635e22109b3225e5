// The door's last screen stays for the caller to read: after the quit
// screen, the notices of the door's limits and an error's notice, on the
// ANSI-BBS link over a scripted transport on the virtual clock. The wait
// begins as the last screen goes out (the terminal's cursor and colours
// given back); a key ends it, a hang-up at once with the program's own
// status, and a Ctrl-Break has none.
#include <gtest/gtest.h>

#include <string>

#include "app/door_mode.h"
#include "app/main_menu.h"
#include "console/ansi/ansi_writer.h"
#include "console/console.h"
#include "console/link_script.h"
#include "door/door_limits.h"
#include "screens/quit_screen.h"

namespace {

constexpr int64_t Minute = 300000;  // a minute of 300 ms, as the test hook makes it

void QuitScreen() {
    StartConsole();
    ShowQuitScreen();
    EndProgram(0);
}

void TimeIsUp() {
    SetDoorLimits({0, 0, Minute});
    StartConsole();
    StartDoorLimits();
}

void NoKeyTyped() {
    SetDoorLimits({-1, 1, Minute});
    RunMainMenu(StartDoorLimits);
}

void SaveFails() {
    StartConsole();
    RuntimeError(5, "SaveApplication");
}

enum class During { Nothing, Key, HangUp };

struct Case {
    const char* Ending;
    void (*Program)();
    int64_t LastScreenUs;
    During Then;      // what the caller does a second into the wait
    const char* Typed;  // typed before the wait (at 1.5 s, in the chirps)
    int Status;
    int64_t WaitUs;   // from the last screen to the end
};

}  // namespace

TEST(DoorLastScreen, StaysUntilAKeyTheTimeOrAHangUp) {
    const Case cases[] = {
        {"the quit screen", QuitScreen, DoorLastScreenUs, During::Nothing, "", 0, DoorLastScreenUs},
        {"the time-up notice", TimeIsUp, DoorLastScreenUs, During::Nothing, "", 0, DoorLastScreenUs},
        {"the idle notice", NoKeyTyped, DoorLastScreenUs, During::Nothing, "", 0, DoorLastScreenUs},
        {"an error's notice", SaveFails, DoorLastScreenUs, During::Nothing, "", 5, DoorLastScreenUs},
        {"a key", QuitScreen, DoorLastScreenUs, During::Key, "", 0, 1000000},
        {"a hang-up", QuitScreen, DoorLastScreenUs, During::HangUp, "", 0, 1000000},
        {"a key typed in the chirps", QuitScreen, DoorLastScreenUs, During::Nothing, "x", 0, 0},
        {"not a door", QuitScreen, 0, During::Nothing, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Ending);
        LinkScript script;
        if (*c.Typed != '\0') script.Input.push_back({1500000, c.Typed});
        int64_t lastScreenUs = -1;
        script.OnWrite = [&](const std::string& chunk) {
            if (lastScreenUs >= 0 || chunk.find(AnsiCursorShow) == std::string::npos) return;
            lastScreenUs = HeadlessNowUs();
            if (c.Then == During::Key) script.Input.push_back({lastScreenUs + 1000000, "\r"});
            if (c.Then == During::HangUp) script.HangUpUs = lastScreenUs + 1000000;
        };
        AnsiLinkSettings settings;
        settings.LastScreenUs = c.LastScreenUs;
        UseScriptedLink(script, settings);
        int status = -1;
        try {
            c.Program();
        } catch (const ProgramEnded& ended) {
            status = ended.Status;
        }
        const int64_t endedUs = HeadlessNowUs();
        EndScriptedLink();
        EXPECT_EQ(status, c.Status);
        ASSERT_GE(lastScreenUs, 0) << "the terminal's cursor never given back";
        EXPECT_EQ(endedUs - lastScreenUs, c.WaitUs);
        EXPECT_LE(script.WaitsNotSlept, 3) << script.Waits << " waits";
    }
}

TEST(DoorLastScreen, ACtrlBreakEndsTheDoorAtOnce) {
    LinkScript script;
    script.Input.push_back({1000000, "\x03"});
    AnsiLinkSettings settings;
    settings.LastScreenUs = DoorLastScreenUs;
    UseScriptedLink(script, settings);
    int status = -1;
    try {
        QuitScreen();
    } catch (const ProgramEnded& ended) {
        status = ended.Status;
    }
    const int64_t endedUs = HeadlessNowUs();
    EndScriptedLink();
    EXPECT_EQ(status, 255);
    EXPECT_NE(script.AllSent.find("^C"), std::string::npos);
    EXPECT_LT(endedUs, 1000000 + 131000) << "within the chirp it came in";
}
