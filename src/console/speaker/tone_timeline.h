// The tone the console asks for, turned into samples. The console thread
// records each change with the time it was asked for; the audio thread
// renders period after period, switching frequency at the very sample that
// corresponds to that time, a fixed delay later. So a 1 ms step sounds for
// 1 ms although a period is longer, and every change is heard the same delay
// after it was made, whatever the period it falls into.
#pragma once

#include <array>
#include <cstdint>

#include "console/square_wave.h"

struct ToneChange {
    int64_t AtUs;  // steady-clock time of the call
    int Hz;        // 0 = silence
};

struct ToneTimeline {
    SquareWave Wave;
    int64_t DelayUs = 20000;  // how long after a call its change is heard
    int64_t OriginUs = 0;     // time at which sample 0 was due
    int64_t Rendered = 0;     // samples rendered since the start
    int64_t Slip = 0;         // samples every later change is pushed back by
    int64_t LastChange = 0;   // sample at which the last change took effect
    std::array<ToneChange, 256> Pending{};
    int First = 0;
    int Count = 0;
};

// Records a change, in call order. Should the queue be full (nothing
// rendered for a long while), the oldest change takes effect at once.
void TimelinePush(ToneTimeline& timeline, ToneChange change);

// Starts a fresh stream at nowUs. If changes were waiting longer than their
// delay (the output took a while to open), the stream begins with the first
// of them, late by up to toleranceUs, so that a tone is heard whole; changes
// older still only leave the frequency they set.
void TimelineStart(ToneTimeline& timeline, int64_t nowUs, int64_t toleranceUs);

// Renders the next `frames` samples. A change that arrives after its sample
// was already rendered takes effect at once, and the rest of the stream is
// pushed back by as much, so that the steps after it keep their lengths.
void TimelineRender(ToneTimeline& timeline, int16_t* out, int frames);

// When the output has fallen behind the clock by more than toleranceUs (it
// stalled, or the thread was held up), skips ahead to what should be
// sounding now: changes that were due meanwhile only leave their frequency.
// So the sound never lags the screen by more than the tolerance.
void TimelineCatchUp(ToneTimeline& timeline, int64_t nowUs, int64_t toleranceUs);

// True when nothing is pending and the stream has been silent for at least
// `samples` samples since the last change: the output may rest.
bool TimelineQuiet(const ToneTimeline& timeline, int64_t samples);
