// The quit screen's twelve chirps through the audio thread and its output,
// on a virtual clock: the lengths the program asked for, to the sample,
// however late its calls arrive, and what an output that stalls plays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "speaker_simulation.h"

namespace {

using namespace speaker_simulation;

constexpr int LowSamples = 1440;     // 30 ms at 1800 Hz
constexpr int HighSamples = 48;      // 1 ms at 2000 Hz
constexpr int SilenceSamples = 4800; // 100 ms
constexpr int ChirpSamples = LowSamples + HighSamples + SilenceSamples;  // 131 ms

constexpr int64_t FirstCallUs = 1000000;
constexpr int64_t OpensUs = FirstCallUs + 5321;  // the output took a while to open
constexpr int64_t EndUs = FirstCallUs + 2500000;

// A fixed pseudo-random lateness below `most`, the same on every run.
int64_t Jitter(int call, int64_t most) {
    uint32_t x = static_cast<uint32_t>(call) * 2654435761u + 12345u;
    x ^= x >> 13;
    x *= 1274126177u;
    x ^= x >> 16;
    return static_cast<int64_t>(x % static_cast<uint32_t>(most));
}

std::string Describe(const std::vector<ToneRun>& runs) {
    std::string text;
    for (const ToneRun& run : runs) text += std::to_string(run.Hz) + "x" + std::to_string(run.Length) + " ";
    return text;
}

// The onsets of the chirps in the stream, after checking that each is
// whole: 1800 Hz for exactly 1440 samples, then 2000 Hz for exactly 48, then
// silence.
std::vector<int> WholeChirps(const Played& played) {
    std::vector<ToneRun> runs = Runs(played.Hz);
    std::vector<int> onsets;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].Hz == 0) continue;
        bool whole = runs[i].Hz == 1800 && runs[i].Length == LowSamples && i + 2 < runs.size() &&
                     runs[i + 1].Hz == 2000 && runs[i + 1].Length == HighSamples && runs[i + 2].Hz == 0;
        EXPECT_TRUE(whole) << "a chirp cut or stretched at sample " << runs[i].First << ": " << Describe(runs);
        if (!whole) return onsets;
        onsets.push_back(runs[i].First);
        i += 1;
    }
    return onsets;
}

TEST(SpeakerFarewell, EveryStepTakesExactlyItsSamplesHoweverLateTheCallsArrive) {
    struct Case {
        const char* Name;
        std::function<int64_t(int)> Late;
    };
    const Case cases[] = {
        {"calls on time", [](int) { return int64_t{0}; }},
        {"wake-ups late by up to 0.9 ms", [](int call) { return Jitter(call, 900); }},
        {"the first steps late by the drawing of the screen", [](int call) { return call < 3 ? int64_t{3000} : Jitter(call, 300); }},
        {"every call 7 ms late", [](int) { return int64_t{7000}; }},
    };
    const Played onTime = Play(Farewell(FirstCallUs, cases[0].Late), OpensUs, EndUs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Played played = Play(Farewell(FirstCallUs, c.Late), OpensUs, EndUs);
        std::vector<int> onsets = WholeChirps(played);
        ASSERT_EQ(onsets.size(), 12u);
        EXPECT_NEAR(static_cast<double>(played.HeardUs[static_cast<size_t>(onsets[0])]),
                    static_cast<double>(FirstCallUs + DelayUs), 1000000.0 / Rate)
            << "heard one delay after the first call";
        for (size_t i = 1; i < onsets.size(); ++i) EXPECT_EQ(onsets[i] - onsets[i - 1], ChirpSamples) << "chirp " << i;
        std::vector<ToneRun> runs = Runs(played.Hz);
        EXPECT_EQ(runs[runs.size() - 2].Length, HighSamples);
        EXPECT_EQ(runs.back().First - onsets[0], 11 * ChirpSamples + LowSamples + HighSamples);
        EXPECT_EQ(played.Samples, onTime.Samples) << "the very same samples as calls made on time";
    }
}

// How late a chirp heard at heardUs is behind the screen: behind the time
// the program played the last chirp begun by then, and the output's delay.
int64_t LagUs(int64_t heardUs) {
    int64_t sinceFirst = heardUs - DelayUs - FirstCallUs + 100;
    return sinceFirst % 131000 - 100;
}

TEST(SpeakerFarewell, StalledOutputPlaysWholeChirpsOnlyAndKeepsInStepAfterwards) {
    struct Case {
        const char* Name;
        Stall Stalled;
        size_t FewestHeard, MostHeard;
    };
    // Chirp n is due on the stream from 131n ms + 24 ms, for 31 ms.
    const Case cases[] = {
        {"30 ms in a silence: all of them, late by as much", {FirstCallUs + 300000, 30000}, 12, 12},
        {"40 ms inside a chirp: all of them, late by as much", {FirstCallUs + 270000, 40000}, 12, 12},
        {"300 ms inside a chirp: that one finished late, two dropped", {FirstCallUs + 275000, 300000}, 10, 10},
        {"1 s: the chirps due meanwhile dropped", {FirstCallUs + 140000, 1000000}, 4, 5},
        {"1.075 s, ending inside a chirp: that one played from its start", {FirstCallUs + 140000, 1075000}, 4, 5},
        {"2 s, past the farewell's end: the rest dropped", {FirstCallUs + 520000, 2000000}, 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Played played = Play(Farewell(FirstCallUs, [](int call) { return Jitter(call, 900); }), OpensUs,
                             FirstCallUs + 4000000, c.Stalled);
        std::vector<int> onsets = WholeChirps(played);
        ASSERT_GE(onsets.size(), c.FewestHeard);
        ASSERT_LE(onsets.size(), c.MostHeard);
        const int64_t resumedUs = c.Stalled.FromUs + c.Stalled.ForUs;
        for (int onset : onsets) {
            int64_t heard = played.HeardUs[static_cast<size_t>(onset)];
            int64_t lag = LagUs(heard);
            if (heard < c.Stalled.FromUs) {
                EXPECT_LT(std::abs(lag), 100) << "in step before the stall";
            } else if (c.Stalled.ForUs <= CatchUpUs) {
                EXPECT_LE(std::abs(lag - c.Stalled.ForUs), PeriodUs) << "late by the stall (to a period), whole";
            } else if (heard > resumedUs + 200000) {
                EXPECT_LT(lag, CatchUpUs) << "back in step with the screen";
            }
        }
    }
}

TEST(SpeakerFarewell, StartHeldBackByTheOutputDelaysTheWholeFarewellAndDropsNothing) {
    struct Case {
        const char* Name;
        int64_t HeldUs;
        Stall Stalled;
        size_t FewestHeard, MostHeard;
    };
    const Case cases[] = {
        {"held 5 ms", 5000, {}, 12, 12},
        {"held 0.38 s, as by a server that had been idle", 380000, {}, 12, 12},
        {"held 1.9 s, the whole farewell's length", 1900000, {}, 12, 12},
        // Beyond the allowance the rest counts as a stall: what was due in
        // the first 0.6 s is dropped.
        {"held 2.6 s", 2600000, {}, 7, 8},
        // Chirp 2 is due 0.38 s + 286 ms after the call; the stall inside
        // it keeps the rule of any stall: that one finished late, two dropped.
        {"held 0.38 s, then a stall of 300 ms inside a chirp", 380000, {FirstCallUs + 380000 + 275000, 300000}, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Played played = Play(Farewell(FirstCallUs, [](int call) { return Jitter(call, 900); }), OpensUs,
                             FirstCallUs + 6000000, c.Stalled, c.HeldUs);
        std::vector<int> onsets = WholeChirps(played);
        ASSERT_GE(onsets.size(), c.FewestHeard);
        ASSERT_LE(onsets.size(), c.MostHeard);
        if (c.MostHeard < 12) continue;
        // The farewell begins as soon as the output plays, with its buffer of
        // silence ahead, and keeps its spacing to the sample.
        const int64_t playsUs = OpensUs + c.HeldUs + BufferUs;
        EXPECT_LE(played.HeardUs[static_cast<size_t>(onsets[0])], std::max(FirstCallUs + DelayUs, playsUs + BufferUs));
        for (size_t i = 1; i < onsets.size(); ++i) EXPECT_EQ(onsets[i] - onsets[i - 1], ChirpSamples) << "chirp " << i;
    }
}

}  // namespace
