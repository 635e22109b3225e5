#include "console/speaker/tone_timeline.h"

#include <algorithm>

namespace {

int64_t SampleOf(const ToneTimeline& timeline, int64_t atUs) {
    int64_t sinceUs = atUs + timeline.DelayUs - timeline.OriginUs;
    int64_t rate = timeline.Wave.SampleRate;
    // Round towards minus infinity, so that early changes stay early.
    int64_t scaled = sinceUs * rate;
    int64_t sample = scaled >= 0 ? scaled / 1000000 : -((-scaled + 999999) / 1000000);
    return sample + timeline.Slip;
}

void PopFirst(ToneTimeline& timeline) {
    timeline.First = (timeline.First + 1) % static_cast<int>(timeline.Pending.size());
    --timeline.Count;
}

}  // namespace

void TimelinePush(ToneTimeline& timeline, ToneChange change) {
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
    if (timeline.Count > 0) {
        int64_t firstDueUs = timeline.Pending[timeline.First].AtUs + timeline.DelayUs;
        timeline.OriginUs = std::clamp(firstDueUs, nowUs - toleranceUs, nowUs);
    }
    timeline.Rendered = 0;
    timeline.Slip = 0;
    timeline.LastChange = 0;
    while (timeline.Count > 0 && SampleOf(timeline, timeline.Pending[timeline.First].AtUs) <= 0) {
        timeline.Wave.Frequency = timeline.Pending[timeline.First].Hz;
        PopFirst(timeline);
    }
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
    // The sample that a change made DelayUs ago is due at: in step with the
    // clock the stream has rendered past it by about its buffer.
    int64_t behind = SampleOf(timeline, nowUs - timeline.DelayUs) - timeline.Rendered;
    if (behind * 1000000 <= toleranceUs * timeline.Wave.SampleRate) return;
    timeline.Slip -= behind;
    while (timeline.Count > 0 &&
           SampleOf(timeline, timeline.Pending[timeline.First].AtUs) <= timeline.Rendered) {
        timeline.Wave.Frequency = timeline.Pending[timeline.First].Hz;
        timeline.LastChange = timeline.Rendered;
        PopFirst(timeline);
    }
}

bool TimelineQuiet(const ToneTimeline& timeline, int64_t samples) {
    return timeline.Count == 0 && timeline.Wave.Frequency == 0 &&
           timeline.Rendered - timeline.LastChange >= samples;
}
