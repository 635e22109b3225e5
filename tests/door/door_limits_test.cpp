// The door's rules for the caller's time, on the ANSI-BBS link over a
// scripted transport on the virtual clock: where the door ends, what the
// caller is sent, and how often the link woke on the way there.
#include <gtest/gtest.h>

#include "door/door_limits.h"
#include "app/main_menu.h"
#include "console/link_script.h"
#include "screens/intro.h"

namespace {

constexpr int64_t Minute = 300000;  // a minute of 300 ms, as the test hook makes it

struct DoorRun {
    int Status = -1;
    int64_t EndedUs = -1;
};

DoorRun RunDoorOn(LinkScript& script, const DoorLimits& limits) {
    UseScriptedLink(script);
    SetDoorLimits(limits);
    DoorRun run;
    try {
        RunMainMenu(StartDoorLimits);
    } catch (const ProgramEnded& ended) {
        run.Status = ended.Status;
    }
    run.EndedUs = HeadlessNowUs();
    EndScriptedLink();
    return run;
}

}  // namespace

// The time runs out where the program is not waiting for a key (the logo's
// slide, the prompt's frames, the fade); every wait still sleeps its time,
// and the door ends at the next key wait with the notice.
TEST(DoorLimits, TimeRunningOutOutsideAKeyWaitSleepsAsWithoutIt) {
    struct Case {
        const char* Where;
        int64_t EnterAtUs;  // Enter at the intro's prompt (-1: none)
        long Minutes;
        int64_t MinuteUs;
    };
    const Case cases[] = {
        {"in the logo's slide", -1, 1, 300000},
        {"at the animated prompt", -1, 1, 2000000},
        {"in the fade", 900000, 1, 1200000},
    };
    for (const Case& c : cases) {
        LinkScript script;
        if (c.EnterAtUs >= 0) script.Input.push_back({c.EnterAtUs, "\r"});
        DoorRun run = RunDoorOn(script, {c.Minutes, 0, c.MinuteUs});
        EXPECT_EQ(run.Status, 0) << c.Where;
        EXPECT_GE(run.EndedUs, c.Minutes * c.MinuteUs) << c.Where;
        EXPECT_NE(script.AllSent.find(DoorTimeUpNotice), std::string::npos) << c.Where;
        // A wait whose time had already come is the rare exception (a frame
        // due the moment the last ended), not the rule: a spin would make
        // thousands.
        EXPECT_LE(script.WaitsNotSlept, 3) << c.Where << ": " << script.Waits << " waits";
        // The intro's frames and pauses, not a wait for every turn of a loop.
        EXPECT_LT(script.DeviceWaits, 400) << c.Where;
    }
}

TEST(DoorLimits, NoKeyForTheIdleLimitEndsTheDoorAtTheMenu) {
    LinkScript script;
    script.Input.push_back({1000000, "\r"});
    DoorRun run = RunDoorOn(script, {-1, 2, Minute});
    EXPECT_EQ(run.Status, 0);
    EXPECT_NE(script.AllSent.find("No key was pressed for 2 minutes: the door has closed."), std::string::npos);
    // The idle time counts from the last key, the Enter at 1 s.
    EXPECT_GE(run.EndedUs, 1000000 + 2 * Minute);
    EXPECT_LE(script.WaitsNotSlept, 3);
    EXPECT_LT(script.DeviceWaits, 400);
}

// A caller whose screen stays too small for the program sees only the
// notice that says so; the idle limit still ends the door.
TEST(DoorLimits, TheIdleLimitEndsADoorWhoseCallersScreenIsTooSmall) {
    LinkScript script;
    ModelTerminal caller;
    ModelReset(caller, WrapRule::AtOnce);
    caller.WindowRows = 24;
    script.Caller = &caller;
    DoorRun run = RunDoorOn(script, {-1, 2, Minute});
    EXPECT_EQ(run.Status, 0);
    EXPECT_NE(script.AllSent.find("80 columns and 25 rows."), std::string::npos);
    EXPECT_GE(run.EndedUs, 2 * Minute);
    EXPECT_LT(run.EndedUs, 2 * Minute + 1000000);
    EXPECT_EQ(caller.Scrolls, 0);
    EXPECT_LE(script.WaitsNotSlept, 3);
}

TEST(DoorLimits, TheLastMinuteIsAnnouncedOnTheBottomRow) {
    LinkScript script;
    DoorRun run = RunDoorOn(script, {2, 0, 30000000});
    EXPECT_EQ(run.Status, 0);
    size_t warned = script.AllSent.find(DoorOneMinuteNotice);
    size_t ended = script.AllSent.find(DoorTimeUpNotice);
    ASSERT_NE(warned, std::string::npos);
    ASSERT_NE(ended, std::string::npos);
    EXPECT_LT(warned, ended);
    EXPECT_GE(run.EndedUs, 60000000);
}

// A caller with no minutes left is told so at once: the notice on a blank
// screen, nothing of the intro, and no wait but the terminal's answers (to
// the start's two rounds of questions and to the end's).
TEST(DoorLimits, NoMinutesLeftEndsTheDoorAtOnceWithTheNotice) {
    LinkScript script;
    ModelTerminal caller;
    ModelReset(caller, WrapRule::AtOnce);
    caller.Cterm = true;
    script.Caller = &caller;
    DoorRun run = RunDoorOn(script, {0, 5, Minute});
    EXPECT_EQ(run.Status, 0);
    EXPECT_LE(run.EndedUs, 3 * script.AnswerAfterUs);
    EXPECT_NE(script.AllSent.find(DoorTimeUpNotice), std::string::npos);
    EXPECT_EQ(script.AllSent.find(IntroLabel), std::string::npos) << "nothing of the intro";
    EXPECT_EQ(script.DeviceWaits, 0);
    EXPECT_LE(script.Waits, 6);
}
