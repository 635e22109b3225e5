// A SyncTERM-like caller on a slow emulated line: the terminal reads the
// socket at once but shows what it gets at 240 or 960 bytes a second (its
// 2400 or 9600 bit/s setting) and answers CSI 6n only once it has shown what
// came before; its music plays as it shows the bytes. The intro's fade
// reaches black on time, the menu follows within its own bytes' time, the
// quit screen's twelve chirps are all heard and its hold is counted from
// when the caller has it, typed ahead or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "console_fixture.h"
#include "console/console.h"
#include "console/link_script.h"
#include "console/vga_palette.h"
#include "cterm_music_queue.h"

namespace {

constexpr int64_t HoldUs = 3000000;
constexpr const char* Down = "\033[B";

bool ProgramPaletteBlack() {
    for (uint8_t index : TextColourDacIndex) {
        const DacEntry& e = Palette[index];
        if (e.Red != 0 || e.Green != 0 || e.Blue != 0) return false;
    }
    return true;
}

struct SlowRun {
    int Status = -1;
    int64_t EndedUs = -1;
    int64_t BlackShownUs = -1;       // the fade's black frame shown at the caller
    int64_t MenuShownUs = -1;        // the last byte before the first menu key shown
    size_t MenuBytes = 0;            // sent from the black frame to then
    std::vector<HeardSound> Chirps;  // as the caller's music queue plays them
};

// Enter at the intro's prompt at enterUs; Quit chosen from the menu at
// quitUs (right after Enter: typed ahead). With realClock the clock moves
// on between two looks at it, as a real one does: a question sent on an
// answer goes out just after the answer came, never at the same instant.
SlowRun RunSlowCaller(int64_t showsBytesPerSecond, int64_t enterUs, int64_t quitUs, bool realClock) {
    LinkScript script;
    if (realClock) script.ClockMovesUs = 1;
    ModelTerminal caller;
    ModelReset(caller, WrapRule::AtOnce);
    caller.Cterm = true;
    caller.ScrollUpCommand = true;
    script.Caller = &caller;
    script.CallerShowsBytesPerSecond = showsBytesPerSecond;
    script.Capacity = 1 << 20;
    script.Input.push_back({enterUs, "\r"});
    for (int i = 0; i < 5; ++i) script.Input.push_back({quitUs + i * 100000, Down});
    script.Input.push_back({quitUs + 600000, "\r"});
    SlowRun run;
    int64_t shownUntilUs = 0;
    bool menuKeySeen = false;
    script.OnWrite = [&](const std::string& chunk) {
        int64_t now = HeadlessNowUs();
        shownUntilUs = std::max(shownUntilUs, now);
        if (showsBytesPerSecond > 0)
            shownUntilUs += static_cast<int64_t>(chunk.size()) * 1000000 / showsBytesPerSecond;
        if (now >= quitUs) menuKeySeen = true;
        if (run.BlackShownUs < 0 && now >= enterUs && ProgramPaletteBlack() &&
            chunk.find("\033]4;") != std::string::npos) {
            run.BlackShownUs = shownUntilUs;
            return;
        }
        if (run.BlackShownUs >= 0 && !menuKeySeen) {
            run.MenuShownUs = shownUntilUs;
            run.MenuBytes += chunk.size();
        }
    };
    AnsiLinkSettings settings;
    settings.LastScreenUs = HoldUs;
    UseScriptedLink(script, settings);
    try {
        RunMainMenu();
    } catch (const ProgramEnded& ended) {
        run.Status = ended.Status;
    }
    run.EndedUs = HeadlessNowUs();
    EndScriptedLink();
    CtermMusicQueue queue;
    std::vector<TimedBytes> written;
    for (const SentChunk& chunk : script.Sent) written.push_back({chunk.AtUs, chunk.Bytes});
    CtermFeedLink(queue, written, showsBytesPerSecond);
    for (const HeardSound& s : queue.Sounds)
        if (s.OnUs > quitUs) run.Chirps.push_back(s);
    return run;
}

double Seconds(int64_t us) { return static_cast<double>(us) / 1e6; }

}  // namespace

TEST(SlowTerminal, TheFadeTheMenuTheChirpsAndTheHoldKeepTheCallersTime) {
    struct Case {
        const char* Name;
        int64_t ShowsBytesPerSecond;
        bool TypedAhead;
        bool RealClock;
    };
    const Case cases[] = {
        {"fast", 0, false, false},
        {"9600 bit/s", 960, false, false},
        {"2400 bit/s", 240, false, false},
        {"9600 bit/s, Quit typed ahead", 960, true, false},
        {"2400 bit/s, Quit typed ahead", 240, true, false},
        {"fast, a clock that moves", 0, false, true},
        {"9600 bit/s, a clock that moves", 960, false, true},
        {"2400 bit/s, a clock that moves", 240, false, true},
        {"9600 bit/s, typed ahead, a clock that moves", 960, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Enter once the intro has long been shown; Quit well after the
        // menu is complete, or at once.
        const int64_t enterUs = 20000000;
        const int64_t quitUs = c.TypedAhead ? enterUs + 200000 : enterUs + 20000000;
        SlowRun run = RunSlowCaller(c.ShowsBytesPerSecond, enterUs, quitUs, c.RealClock);
        EXPECT_EQ(run.Status, 0);
        ASSERT_EQ(run.Chirps.size(), 12u) << "every chirp heard";
        // As one tune: none held back behind a screen the terminal still
        // had to show (the chirps come 131 ms apart, a little more where
        // the line carries their bytes slower than they play).
        int64_t longestGapUs = 0;
        for (size_t i = 1; i < run.Chirps.size(); ++i)
            longestGapUs = std::max(longestGapUs, run.Chirps[i].OnUs - run.Chirps[i - 1].OnUs);
        EXPECT_LE(longestGapUs, 300000) << "a chirp apart from the others";
        const int64_t lastChirpEndUs = run.Chirps.back().OnUs + run.Chirps.back().LengthUs;
        const int64_t heldUs = run.EndedUs - lastChirpEndUs;
        EXPECT_GE(heldUs, HoldUs) << "the hold after the last chirp the caller heard";
        EXPECT_LE(heldUs, HoldUs + 500000);
        if (!c.TypedAhead) {
            ASSERT_GE(run.BlackShownUs, 0);
            EXPECT_LE(run.BlackShownUs - enterUs, 1500000) << "the fade's black";
            const int64_t rate = c.ShowsBytesPerSecond > 0 ? c.ShowsBytesPerSecond : 1000000000;
            EXPECT_LE(run.MenuShownUs - enterUs, static_cast<int64_t>(run.MenuBytes) * 1000000 / rate + 1500000)
                << run.MenuBytes << " bytes of the menu";
        }
        std::printf("%-38s black %.3f s, menu %.3f s (%zu bytes), hold after the last chirp %.3f s\n", c.Name,
                    Seconds(run.BlackShownUs - enterUs), Seconds(run.MenuShownUs - enterUs), run.MenuBytes,
                    Seconds(heldUs));
    }
}

// A terminal whose answers stop coming for a while (then come, late) is
// no longer waited for meanwhile, and is paced again once it answers: the
// link asks it again after the frames that follow.
TEST(SlowTerminal, ATerminalThatAnswersAgainIsPacedAgain) {
    LinkScript script;
    ModelTerminal caller;
    ModelReset(caller, WrapRule::AtOnce);
    caller.Cterm = true;
    caller.ScrollUpCommand = true;
    script.Caller = &caller;
    script.Capacity = 1 << 20;
    script.Input.push_back({3000000, "\r"});
    script.Input.push_back({25000000, "\033[B"});
    script.Input.push_back({25100000, "\r"});
    script.HangUpUs = 30000000;
    size_t askedLate = 0;
    script.OnWrite = [&](const std::string& chunk) {
        int64_t now = HeadlessNowUs();
        // What the terminal is sent from 2 s to 7 s it answers 12 s late.
        script.AnswerAfterUs = now >= 2000000 && now < 7000000 ? 12000000 : 1000;
        // A question after a frame (not the size question, after the far corner).
        if (now < 25000000) return;
        for (size_t at = chunk.find("\033[6n"); at != std::string::npos; at = chunk.find("\033[6n", at + 1))
            if (at < 10 || chunk.compare(at - 10, 10, "\033[255;255H") != 0) ++askedLate;
    };
    UseScriptedLink(script);
    int status = EndStatusOf([] { RunMainMenu(); });
    EndScriptedLink();
    EXPECT_EQ(status, 129);
    EXPECT_NE(script.AllSent.find("VRN_DDEV"), std::string::npos) << "the echo list drawn";
    EXPECT_GE(askedLate, 1u) << "asked again after the answers came back";
}
