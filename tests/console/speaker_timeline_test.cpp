#include "console/speaker/tone_timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int Rate = 48000;
constexpr int Period = 192;  // the audio thread's period: 4 ms
constexpr int64_t DelayUs = 20000;

int SamplesIn(int64_t us) { return static_cast<int>(us * Rate / 1000000); }

ToneTimeline Started() {
    ToneTimeline timeline;
    timeline.Wave.SampleRate = Rate;
    timeline.DelayUs = DelayUs;
    TimelineStart(timeline, 0, 50000);
    return timeline;
}

std::vector<int16_t> RenderPeriods(ToneTimeline& timeline, int periods) {
    std::vector<int16_t> out(static_cast<size_t>(periods * Period));
    for (int i = 0; i < periods; ++i) TimelineRender(timeline, out.data() + i * Period, Period);
    return out;
}

// As the audio thread does it: each period rendered when the clock reaches
// it (the output's buffer keeps it ahead of what is heard), after a check
// that it has not fallen behind.
std::vector<int16_t> RenderInStep(ToneTimeline& timeline, int periods, int64_t startUs) {
    std::vector<int16_t> out(static_cast<size_t>(periods * Period));
    for (int i = 0; i < periods; ++i) {
        TimelineCatchUp(timeline, startUs + i * 4000, 50000);
        TimelineRender(timeline, out.data() + i * Period, Period);
    }
    return out;
}

struct Stretch {
    int First;   // sample
    int Length;  // samples
};

int CountSignChanges(const std::vector<int16_t>& samples, Stretch stretch) {
    int changes = 0;
    for (int i = stretch.First + 1; i < stretch.First + stretch.Length; ++i) {
        changes += (samples[i] > 0) != (samples[i - 1] > 0);
    }
    return changes;
}

bool AllSilent(const std::vector<int16_t>& samples, Stretch stretch) {
    for (int i = stretch.First; i < stretch.First + stretch.Length; ++i) {
        if (samples[i] != 0) return false;
    }
    return true;
}

// Half waves that lie wholly inside the stretch all have one of `lengths`.
bool HalfWavesAre(const std::vector<int16_t>& samples, Stretch stretch, std::vector<int> lengths) {
    int runStart = stretch.First;
    for (int i = stretch.First + 1; i <= stretch.First + stretch.Length; ++i) {
        if (samples[i] == samples[i - 1]) continue;
        int run = i - runStart;
        bool whole = runStart > stretch.First || (runStart > 0 && samples[runStart] != samples[runStart - 1]);
        bool known = std::find(lengths.begin(), lengths.end(), run) != lengths.end();
        if (whole && !known) return false;
        runStart = i;
    }
    return true;
}

// The chirp as the console plays it: ten 3 ms steps at 1800 Hz, one 1 ms
// step at 2000 Hz, 100 ms of silence, then the closing silence.
void PushChirp(ToneTimeline& timeline, int64_t startUs) {
    for (int step = 0; step < 10; ++step) TimelinePush(timeline, {startUs + step * 3000, 1800});
    TimelinePush(timeline, {startUs + 30000, 2000});
    TimelinePush(timeline, {startUs + 31000, 0});
    TimelinePush(timeline, {startUs + 131000, 0});
}

void ExpectChirpAt(const std::vector<int16_t>& samples, int first) {
    Stretch low{first, SamplesIn(30000)};
    Stretch high{low.First + low.Length, SamplesIn(1000)};
    Stretch quiet{high.First + high.Length, SamplesIn(100000)};
    EXPECT_TRUE(AllSilent(samples, {0, first})) << "nothing before the first call's sound";
    // 30 ms at 1800 Hz is 54 whole cycles: 108 half waves of 13 or 14
    // samples, with no seam where the nine retunes happen.
    EXPECT_NE(samples[low.First], 0);
    EXPECT_NEAR(CountSignChanges(samples, low), 107, 1);
    EXPECT_TRUE(HalfWavesAre(samples, low, {13, 14}));
    // 1 ms at 2000 Hz is two cycles of 12-sample half waves.
    EXPECT_NEAR(CountSignChanges(samples, high), 3, 1);
    EXPECT_TRUE(HalfWavesAre(samples, high, {12}));
    EXPECT_NE(samples[high.First + high.Length - 1], 0);
    EXPECT_TRUE(AllSilent(samples, quiet));
}

TEST(ToneTimeline, ChirpSoundsForItsStepLengthsOneDelayAfterTheCalls) {
    ToneTimeline timeline = Started();
    PushChirp(timeline, 0);
    std::vector<int16_t> samples = RenderInStep(timeline, 50, 0);  // 200 ms
    ExpectChirpAt(samples, SamplesIn(DelayUs));
}

TEST(ToneTimeline, OutputThatStalledSkipsWhatWasDueMeanwhileAndKeepsInStep) {
    ToneTimeline timeline = Started();
    PushChirp(timeline, 0);
    RenderInStep(timeline, 2, 0);
    // The output took 300 ms to take the next period: the first chirp is
    // over by now and is not played late; the second one sounds in step.
    PushChirp(timeline, 300000);
    std::vector<int16_t> samples = RenderInStep(timeline, 50, 300000);
    ExpectChirpAt(samples, SamplesIn(DelayUs));
}

TEST(ToneTimeline, ChangesThatArriveLateKeepTheirLengthsAndPushTheRestBack) {
    // The audio thread fell behind: the first 20 ms were rendered before any
    // change was known, so the tone starts late, but whole.
    ToneTimeline timeline = Started();
    std::vector<int16_t> samples(static_cast<size_t>(50 * Period));
    for (int i = 0; i < 10; ++i) TimelineRender(timeline, samples.data() + i * Period, Period);
    PushChirp(timeline, -15000);  // due 5 ms in, i.e. 35 ms ago
    for (int i = 10; i < 50; ++i) TimelineRender(timeline, samples.data() + i * Period, Period);
    ExpectChirpAt(samples, 10 * Period);
}

TEST(ToneTimeline, StreamThatOpenedLateStillPlaysTheFirstChirpWhole) {
    ToneTimeline timeline;
    timeline.Wave.SampleRate = Rate;
    timeline.DelayUs = DelayUs;
    PushChirp(timeline, 0);
    TimelineStart(timeline, 35000, 25000);  // 15 ms later than the delay
    ExpectChirpAt(RenderInStep(timeline, 50, 35000), 0);
}

// A stream that opens far too late for the first changes begins where
// their time says, moved back to the start of a tone sounding there, so
// that the tone is heard whole; a tone that began too long before is joined
// where it stands.
TEST(ToneTimeline, StreamThatOpenedVeryLateNeverBeginsInsideAShortTone) {
    struct Case {
        const char* Name;
        int64_t ToneUs;        // the 2000 Hz tone's length
        int ExpectedSamples;   // how much of it the stream plays
    };
    const Case cases[] = {
        {"a tone begun 55 ms before is played whole", 70000, SamplesIn(70000)},
        {"a tone begun 155 ms before is joined", 170000, SamplesIn(15000)},
    };
    for (const Case& c : cases) {
        ToneTimeline timeline;
        timeline.Wave.SampleRate = Rate;
        timeline.DelayUs = DelayUs;
        const int64_t toneEndUs = 170000;  // 15 ms into the stream, which lags by 25 ms
        TimelinePush(timeline, {0, 1800});
        TimelinePush(timeline, {10000, 0});
        TimelinePush(timeline, {toneEndUs - c.ToneUs, 2000});
        TimelinePush(timeline, {toneEndUs, 0});
        TimelineStart(timeline, 200000, 25000);
        std::vector<int16_t> samples = RenderInStep(timeline, 50, 200000);
        Stretch tone{0, c.ExpectedSamples};
        EXPECT_NE(samples[0], 0) << c.Name;
        EXPECT_NE(samples[tone.Length - 1], 0) << c.Name;
        EXPECT_TRUE(HalfWavesAre(samples, tone, {12})) << c.Name;
        EXPECT_TRUE(AllSilent(samples, {tone.Length, 50 * Period - tone.Length})) << c.Name;
    }
}

TEST(ToneTimeline, QuietOnlyOnceSilentForTheWholeSpanWithNothingPending) {
    ToneTimeline timeline = Started();
    const int64_t span = Rate / 2;
    EXPECT_FALSE(TimelineQuiet(timeline, span)) << "a fresh stream has just begun";
    TimelinePush(timeline, {0, 1800});
    TimelinePush(timeline, {10000, 0});
    EXPECT_FALSE(TimelineQuiet(timeline, span)) << "changes pending";
    RenderPeriods(timeline, 10);
    EXPECT_FALSE(TimelineQuiet(timeline, span));
    RenderPeriods(timeline, static_cast<int>(span / Period) + 1);
    EXPECT_TRUE(TimelineQuiet(timeline, span));
    TimelinePush(timeline, {600000, 1800});
    EXPECT_FALSE(TimelineQuiet(timeline, span));
}

TEST(ToneTimeline, FullQueueLetsTheOldestChangesTakeEffectAtOnce) {
    ToneTimeline timeline = Started();
    const int size = static_cast<int>(timeline.Pending.size());
    for (int i = 0; i < size + 3; ++i) TimelinePush(timeline, {i * 1000, 100 + i});
    EXPECT_EQ(timeline.Count, size);
    EXPECT_EQ(timeline.Wave.Frequency, 102);
    EXPECT_EQ(timeline.Pending[timeline.First].Hz, 103);
}

}  // namespace
