// The audio thread and its output, played out on a virtual clock: the
// console's tone changes reach the timeline when their calls arrive, the
// thread writes silence until the output plays, then renders a period
// whenever the output has room for one (it keeps the output's buffer full,
// so it works that far ahead of what is heard). An output may hold a new
// stream back, taking its buffer and then nothing until it starts; one that
// stalls takes nothing for a while, then plays on from where it stopped.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "console/speaker/output_start.h"
#include "console/speaker/tone_timeline.h"

namespace speaker_simulation {

constexpr int Rate = 48000;
constexpr int Period = 192;               // 4 ms
constexpr int64_t PeriodUs = 4000;
constexpr int64_t BufferUs = 12000;       // the output's buffer
constexpr int BufferPeriods = 3;
constexpr int64_t DelayUs = 24000;        // buffer, a period and room for late calls
constexpr int64_t CatchUpUs = 50000;
constexpr int64_t StartMostFrames = 8 * BufferPeriods * Period;

inline int SamplesIn(int64_t us) { return static_cast<int>(us * Rate / 1000000); }

// A change as the program made it and when its call reached the speaker.
struct Call {
    ToneChange Change;  // AtUs: the program's time of it
    int64_t ArrivesUs;  // the wall clock at the call
};

struct Stall {
    int64_t FromUs = 0;  // the output takes nothing from here
    int64_t ForUs = 0;
};

struct Played {
    std::vector<int16_t> Samples;  // as written to the output, in order
    std::vector<int> Hz;           // the frequency of each of them
    std::vector<int64_t> HeardUs;  // when the output plays each of them
};

// Plays the calls on a stream opened at startUs, which the output holds back
// for heldUs, until endUs.
inline Played Play(const std::vector<Call>& calls, int64_t startUs, int64_t endUs, Stall stall = {},
                   int64_t heldUs = 0) {
    ToneTimeline timeline;
    timeline.Wave.SampleRate = Rate;
    timeline.DelayUs = DelayUs;
    size_t next = 0;
    auto Deliver = [&](int64_t nowUs) {
        for (; next < calls.size() && calls[next].ArrivesUs <= nowUs; ++next) TimelinePush(timeline, calls[next].Change);
    };
    Played played;
    // The output plays period basePeriod from baseUs on, one a period later
    // each; a write returns once the output has room for it (its buffer has
    // room for the first periods at once), but not before floorUs.
    int64_t baseUs = startUs + heldUs;
    int64_t basePeriod = 0;
    int64_t floorUs = startUs;
    bool stalled = false;
    OutputStart start;
    bool starting = true;
    int64_t lastWriteUs = startUs;
    for (int64_t k = 0;; ++k) {
        int64_t nowUs = k < BufferPeriods ? floorUs
                                          : std::max(floorUs, baseUs + (k - basePeriod) * PeriodUs - BufferUs);
        if (stall.ForUs > 0 && !stalled && nowUs >= stall.FromUs) {
            // The write blocks until the output goes on, its buffer still full.
            stalled = true;
            floorUs = std::max(nowUs, stall.FromUs + stall.ForUs);
            baseUs = floorUs + BufferUs;
            basePeriod = k;
            nowUs = floorUs;
        }
        if (nowUs >= endUs) break;
        Deliver(nowUs);
        // The last write, of silence, began at lastWriteUs and returned now.
        if (starting && k > 0 && OutputPlays(start, Period, lastWriteUs, nowUs, PeriodUs, StartMostFrames)) {
            starting = false;
            TimelineStart(timeline, nowUs + BufferUs, StartAllowanceUs);
        }
        lastWriteUs = nowUs;
        if (!starting) TimelineCatchUp(timeline, nowUs, CatchUpUs);
        const int64_t heardUs = baseUs + (k - basePeriod) * PeriodUs;
        for (int i = 0; i < Period; ++i) {
            int16_t sample = 0;
            if (!starting) TimelineRender(timeline, &sample, 1);
            played.Samples.push_back(sample);
            played.Hz.push_back(starting ? 0 : timeline.Wave.Frequency);
            played.HeardUs.push_back(heardUs + int64_t{i} * 1000000 / Rate);
        }
    }
    return played;
}

// One chirp's calls at the program's times, from startUs: ten 3 ms steps at
// 1800 Hz, 1 ms at 2000 Hz, 100 ms of silence and the tune's closing
// silence, each call arriving `late(i)` after its time.
inline void AddChirp(std::vector<Call>& calls, int64_t startUs, const std::function<int64_t(int)>& late) {
    auto Add = [&](int64_t atUs, int hz) {
        int64_t arrives = atUs + late(static_cast<int>(calls.size()));
        if (!calls.empty()) arrives = std::max(arrives, calls.back().ArrivesUs);
        calls.push_back({{atUs, hz}, arrives});
    };
    for (int step = 0; step < 10; ++step) Add(startUs + step * 3000, 1800);
    Add(startUs + 30000, 2000);
    Add(startUs + 31000, 0);
    Add(startUs + 131000, 0);
}

// The twelve chirps of the farewell, the first at startUs.
inline std::vector<Call> Farewell(int64_t startUs, const std::function<int64_t(int)>& late) {
    std::vector<Call> calls;
    for (int chirp = 0; chirp < 12; ++chirp) AddChirp(calls, startUs + chirp * 131000, late);
    return calls;
}

struct ToneRun {
    int Hz;
    int First;   // sample
    int Length;  // samples
};

// The stretches of one frequency, in order.
inline std::vector<ToneRun> Runs(const std::vector<int>& hz) {
    std::vector<ToneRun> runs;
    for (size_t i = 0; i < hz.size(); ++i) {
        if (runs.empty() || runs.back().Hz != hz[i]) runs.push_back({hz[i], static_cast<int>(i), 0});
        ++runs.back().Length;
    }
    return runs;
}

}  // namespace speaker_simulation
