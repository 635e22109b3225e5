// The door's notices on the bottom row (a minute left, the time up, an idle
// caller) reach a CTerm caller as that row alone: the screen above stays as
// the terminal shows it, nothing is cleared or repainted.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/main_menu.h"
#include "console/link_script.h"
#include "door/door_limits.h"

namespace {

constexpr int64_t Minute = 10000000;

}  // namespace

TEST(DoorNoticeRows, ANoticeIsItsRowNotARepaint) {
    struct Case {
        const char* Name;
        DoorLimits Limits;
        const char* Notice;
    };
    const Case cases[] = {
        {"a minute left", {2, 0, Minute}, DoorOneMinuteNotice},
        {"the time up", {2, 0, Minute}, DoorTimeUpNotice},
        {"an idle caller", {-1, 1, Minute}, "No key was pressed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        LinkScript script;
        ModelTerminal caller;
        ModelReset(caller, WrapRule::AtOnce);
        caller.Cterm = true;
        caller.ScrollUpCommand = true;
        script.Caller = &caller;
        script.Input.push_back({2500000, "\r"});
        std::string frame;      // the chunk that brought the notice
        std::string menuRow;    // a row of the menu, as the caller saw it before
        script.OnWrite = [&](const std::string& chunk) {
            if (!frame.empty() || chunk.find(c.Notice) == std::string::npos) return;
            frame = chunk;
            for (int col = 0; col < ScreenColumns; ++col) menuRow += static_cast<char>(caller.Cells[10][col].Char);
        };
        UseScriptedLink(script);
        SetDoorLimits(c.Limits);
        try {
            RunMainMenu(StartDoorLimits);
        } catch (const ProgramEnded&) {
        }
        EndScriptedLink();
        ASSERT_FALSE(frame.empty());
        std::printf("%-16s %zu bytes\n", c.Name, frame.size());
        EXPECT_LE(frame.size(), 160u) << "one row";
        EXPECT_EQ(frame.find("\033[2J"), std::string::npos) << "no clear";
        std::string rowAfter;
        for (int col = 0; col < ScreenColumns; ++col) rowAfter += static_cast<char>(caller.Cells[10][col].Char);
        EXPECT_EQ(rowAfter, menuRow) << "the menu stays as it was";
        EXPECT_NE(rowAfter.find("Apply"), std::string::npos) << rowAfter;
    }
}
