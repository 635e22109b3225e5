#include "console/speaker/tone_timeline.h"

#include <algorithm>

namespace {

// Rounds towards minus infinity, so that early changes stay early and two
// times a whole number of samples apart always map that many samples apart.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

int64_t SamplesIn(const ToneTimeline& timeline, int64_t us) {
    return FloorDiv(us * timeline.Wave.SampleRate, 1000000);
}

int64_t SampleOf(const ToneTimeline& timeline, int64_t atUs) {
    return SamplesIn(timeline, atUs + timeline.DelayUs - timeline.OriginUs) + timeline.Slip;
}

const ToneChange& PendingAt(const ToneTimeline& timeline, int index) {
    return timeline.Pending[(timeline.First + index) % static_cast<int>(timeline.Pending.size())];
}

void PopFirst(ToneTimeline& timeline) {
    timeline.First = (timeline.First + 1) % static_cast<int>(timeline.Pending.size());
    --timeline.Count;
}

// Moves the stream on so that the sample `target` (as changes map now) is
// the next one rendered; what was due before it only leaves its frequency.
// If a tone would be sounding at `target`, the stream lands where that tone
// began instead, so that it is heard whole, unless it began more than
// WholeToneUs before (a long tone is joined where it stands). Called with the
// stream silent, or at its start, so that no tone being heard is cut.
void LandAt(ToneTimeline& timeline, int64_t target) {
    int frequency = timeline.Wave.Frequency;
    int due = 0;             // changes at or before target
    int toneFirst = -1;      // the change that began the tone sounding at target
    int64_t toneSample = 0;  // its sample
    for (; due < timeline.Count; ++due) {
        const ToneChange& change = PendingAt(timeline, due);
        int64_t sample = SampleOf(timeline, change.AtUs);
        if (sample > target) break;
        if (frequency == 0 && change.Hz != 0) {
            toneFirst = due;
            toneSample = sample;
        }
        frequency = change.Hz;
    }
    int64_t landing = target;
    if (frequency != 0 && toneFirst >= 0 && target - toneSample <= SamplesIn(timeline, timeline.WholeToneUs)) {
        landing = toneSample;
        due = toneFirst;
    }
    if (due > 0) timeline.LastChange = timeline.Rendered;
    for (; due > 0; --due) {
        timeline.Wave.Frequency = timeline.Pending[timeline.First].Hz;
        PopFirst(timeline);
    }
    timeline.Slip += timeline.Rendered - landing;
}

}  // namespace

void TimelinePush(ToneTimeline& timeline, ToneChange change) {
    if (change.Hz == timeline.LastHz) return;
    change.AtUs = std::max(change.AtUs, timeline.LastAtUs);
    timeline.LastHz = change.Hz;
    timeline.LastAtUs = change.AtUs;
    const int size = static_cast<int>(timeline.Pending.size());
    if (timeline.Count == size) {
        timeline.Wave.Frequency = timeline.Pending[timeline.First].Hz;
        PopFirst(timeline);
    }
    timeline.Pending[(timeline.First + timeline.Count) % size] = change;
    ++timeline.Count;
}

void TimelineStart(ToneTimeline& timeline, int64_t nowUs, int64_t toleranceUs) {
    timeline.OriginUs = nowUs;
    timeline.Rendered = 0;
    timeline.Slip = 0;
    timeline.StartSlip = 0;
    timeline.LastChange = 0;
    if (timeline.Count == 0) return;
    int64_t first = SampleOf(timeline, timeline.Pending[timeline.First].AtUs);
    if (first >= 0) return;  // the first change lies ahead: in step
    LandAt(timeline, std::max(first, -SamplesIn(timeline, toleranceUs)));
    timeline.StartSlip = timeline.Slip;
}

void TimelineRender(ToneTimeline& timeline, int16_t* out, int frames) {
    const int64_t start = timeline.Rendered;
    const int64_t end = start + frames;
    int64_t at = start;  // next sample to write
    while (timeline.Count > 0) {
        const ToneChange& change = timeline.Pending[timeline.First];
        int64_t sample = SampleOf(timeline, change.AtUs);
        if (sample >= end) break;
        if (sample < at) {
            timeline.Slip += at - sample;
            sample = at;
        }
        RenderSquareWave(timeline.Wave, out + (at - start), static_cast<int>(sample - at));
        at = sample;
        timeline.Wave.Frequency = change.Hz;
        timeline.LastChange = sample;
        PopFirst(timeline);
    }
    RenderSquareWave(timeline.Wave, out + (at - start), static_cast<int>(end - at));
    timeline.Rendered = end;
}

void TimelineCatchUp(ToneTimeline& timeline, int64_t nowUs, int64_t toleranceUs) {
    if (timeline.Wave.Frequency != 0) return;  // a tone is heard to its end
    if (timeline.Count > 0 && timeline.Pending[timeline.First].Hz != 0 &&
        SampleOf(timeline, timeline.Pending[timeline.First].AtUs) <= timeline.Rendered)
        return;  // one begins right here (the stream was set to play it whole)
    // The sample that a change made DelayUs ago is due at: in step with the
    // clock the stream has rendered past it by about its buffer.
    int64_t target = SampleOf(timeline, nowUs - timeline.DelayUs) - timeline.StartSlip;
    if (target - timeline.Rendered <= SamplesIn(timeline, toleranceUs)) return;
    LandAt(timeline, target);
}

bool TimelineQuiet(const ToneTimeline& timeline, int64_t samples) {
    return timeline.Count == 0 && timeline.Wave.Frequency == 0 &&
           timeline.Rendered - timeline.LastChange >= samples;
}

bool TimelineDone(const ToneTimeline& timeline) { return timeline.Count == 0 && timeline.Wave.Frequency == 0; }
