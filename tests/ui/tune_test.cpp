/*
 * Plays tunes on the headless console and compares the logged tones and the clock with what each
 * case expects. A record holds a starting frequency, a change per step, the milliseconds per step
 * and the number of steps. Heard folds the raw log before the comparison, so the cases list
 * audible changes, not every call to the speaker.
 */
#include "ui/tune.h"

#include <string>
#include <vector>

#include "console_fixture.h"

namespace {

using TuneTest = ConsoleTest;

struct Sound {
    int AtMs;
    int Hz;  // 0 = silence
    bool operator==(const Sound&) const = default;
};

// What the speaker did: retuning to the frequency already sounding is one
// continuous tone, so repeats are folded together.
std::vector<Sound> Heard() {
    // The first event of a run is kept with its time: 440 at 0 and again at 10 ms becomes one 440
    // at 0.
    std::vector<Sound> heard;
    for (const ToneEvent& e : HeadlessTones)
        if (heard.empty() || heard.back().Hz != e.Hz) heard.push_back({static_cast<int>(e.AtUs / 1000), e.Hz});
    return heard;
}

std::string Describe(const std::vector<Sound>& sounds) {
    std::string text;
    for (const Sound& s : sounds) text += std::to_string(s.Hz) + "@" + std::to_string(s.AtMs) + " ";
    return text;
}

struct TuneCase {
    const char* Name;
    std::vector<ToneStep> Tune;
    std::vector<Sound> Heard;
    // Can be later than the last change: the chirp is silent from 31 ms but returns at 131.
    int EndsAtMs;
};

// Only a record's starting 0 ends a tune, not a 0 reached by sweeping: 40 Hz with step -20 sounds
// 40 at 30 ms and 20 at 40 ms, then its third step, at 0 Hz, leaves 20 sounding until 60.
const TuneCase TuneCases[] = {
    {"chirp",
     {ChirpTune[0], ChirpTune[1], ChirpTune[2], ChirpTune[3]},
     {{0, 1800}, {30, 2000}, {31, 0}},
     131},
    {"a second record at 0 Hz ends the tune",
     {{440, 0, 10, 2}, {0, 0, 50, 1}, {880, 0, 10, 1}, {0, 0, 0, 0}},
     {{0, 440}, {20, 0}},
     20},
    {"the first record plays even at 0 Hz",
     {{0, 0, 10, 1}, {440, 0, 10, 1}, {0, 0, 0, 0}},
     {{10, 440}, {20, 0}},
     20},
    {"a sweep adds the step after every step",
     {{1000, -250, 5, 3}, {0, 0, 0, 0}},
     {{0, 1000}, {5, 750}, {10, 500}, {15, 0}},
     15},
    {"18 Hz or less leaves the previous tone sounding",
     {{440, 0, 10, 1}, {18, 0, 10, 1}, {19, 0, 10, 1}, {40, -20, 10, 3}, {0, 0, 0, 0}},
     {{0, 440}, {20, 19}, {30, 40}, {40, 20}, {60, 0}},
     60},
    {"a negative frequency is silence for that step",
     {{440, 0, 10, 1}, {-1, 0, 10, 1}, {660, 0, 10, 1}, {0, 0, 0, 0}},
     {{0, 440}, {10, 0}, {20, 660}, {30, 0}},
     30},
    {"a sweep may cross into silence",
     {{20, -30, 10, 2}, {0, 0, 0, 0}},
     {{0, 20}, {10, 0}},
     20},
    {"a record with no steps plays nothing",
     {{440, 0, 10, 0}, {550, 0, 10, -3}, {660, 0, 10, 1}, {0, 0, 0, 0}},
     {{0, 660}, {10, 0}},
     10},
};

}  // namespace

TEST_F(TuneTest, PlaysEachRecordAndEndsSilent) {
    for (const TuneCase& c : TuneCases) {
        SCOPED_TRACE(c.Name);
        HeadlessReset();
        StartConsole();

        // Only a pointer is passed, so each table must carry its own closing 0 Hz record.
        PlayTune(c.Tune.data());

        EXPECT_EQ(Heard(), c.Heard) << Describe(Heard());
        EXPECT_EQ(HeadlessNowMs(), c.EndsAtMs);
        ASSERT_FALSE(HeadlessTones.empty());
        EXPECT_EQ(HeadlessTones.back().Hz, 0) << "the speaker is silent on return";
    }
}
