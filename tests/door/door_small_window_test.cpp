// A caller whose window stays too small for the program still gets the
// door's notices: the minute left, the time up and the idle end show in the
// size notice's window (on its last row) and the last of them stands its
// time before the door ends.
#include <gtest/gtest.h>

#include <string>

#include "app/main_menu.h"
#include "console/link_script.h"
#include "door/door_limits.h"

namespace {

constexpr int64_t Minute = 5000000;
constexpr int64_t HoldUs = 3000000;

}  // namespace

TEST(DoorSmallWindow, TheLimitsNoticesReachACallerInAnyWindow) {
    struct Case {
        const char* Name;
        DoorLimits Limits;
        const char* Warning;  // shown first, if any
        const char* Ending;
    };
    const Case cases[] = {
        {"the time", {2, 0, Minute}, DoorOneMinuteNotice, DoorTimeUpNotice},
        {"no key", {-1, 1, Minute}, nullptr, "No key was pressed for 1 minute"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        LinkScript script;
        ModelTerminal caller;
        ModelReset(caller, WrapRule::AtOnce);
        caller.WindowRows = 24;
        script.Caller = &caller;
        script.Input.push_back({10000, std::string("\xff\xfb\x1f\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0", 12)});
        int64_t endingSentUs = -1;
        std::string endingRow;
        script.OnWrite = [&](const std::string& chunk) {
            if (endingSentUs < 0 && chunk.find(c.Ending) != std::string::npos) endingSentUs = HeadlessNowUs();
        };
        AnsiLinkSettings settings;
        settings.Telnet = true;
        settings.LastScreenUs = HoldUs;
        UseScriptedLink(script, settings);
        SetDoorLimits(c.Limits);
        int status = -1;
        try {
            RunMainMenu(StartDoorLimits);
        } catch (const ProgramEnded& ended) {
            status = ended.Status;
        }
        const int64_t endedUs = HeadlessNowUs();
        EndScriptedLink();
        EXPECT_EQ(status, 0);
        if (c.Warning != nullptr) {
            EXPECT_NE(script.AllSent.find(c.Warning), std::string::npos);
        }
        ASSERT_GE(endingSentUs, 0) << "the ending's notice sent";
        EXPECT_GE(endedUs - endingSentUs, HoldUs) << "and held";
        // On the window's last row, with the size notice above it.
        for (int col = 0; col < ScreenColumns; ++col) endingRow += static_cast<char>(caller.Cells[23][col].Char);
        EXPECT_NE(endingRow.find(c.Ending), std::string::npos) << endingRow;
        EXPECT_EQ(caller.Scrolls, 0);
        EXPECT_EQ(script.AllSent.find("Apply"), std::string::npos) << "the program never drawn";
    }
}
