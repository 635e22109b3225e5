// The tone the console asks for, turned into samples. The console thread
// records each change with the program's own time of it (where its pauses
// have brought it, not when the call happened to arrive); the audio thread
// renders period after period, switching frequency at the very sample that
// corresponds to that time, a fixed delay later. So a step sounds for exactly
// as many samples as its length asks (3 ms are 144 samples at 48 kHz),
// whatever the period it falls into and however late the call was made.
//
// Whatever happens to the output, a tone is never cut: a stream that falls
// behind plays on late; one that falls far behind skips ahead only at a
// silence, dropping whole tones, and lands on the beginning of a tone rather
// than in its middle.
#pragma once

#include <array>
#include <cstdint>

#include "console/square_wave.h"

struct ToneChange {
    int64_t AtUs;  // the program's time of the change, on the steady clock
    int Hz;        // 0 = silence
};

struct ToneTimeline {
    SquareWave Wave;
    int64_t DelayUs = 20000;       // how long after its time a change is heard
    int64_t WholeToneUs = 100000;  // a tone begun this long ago is replayed whole, not joined
    int64_t OriginUs = 0;          // time at which sample 0 was due
    int64_t Rendered = 0;          // samples rendered since the start
    int64_t Slip = 0;              // samples every later change is pushed back by
    int64_t StartSlip = 0;         // the part of Slip that the stream's late start made
    int64_t LastChange = 0;        // sample at which the last change took effect
    int LastHz = 0;                // frequency of the last change recorded
    int64_t LastAtUs = INT64_MIN;  // time of the last change recorded
    std::array<ToneChange, 256> Pending{};
    int First = 0;
    int Count = 0;
};

// Records a change, in call order; times never go back, and a change to the
// frequency already asked for is no change. Should the queue be full
// (nothing rendered for a long while), the oldest change takes effect at once.
void TimelinePush(ToneTimeline& timeline, ToneChange change);

// Starts a fresh stream at nowUs. If changes were waiting longer than their
// delay (the output took a while to open and to play), the stream begins
// with the first of them if it is late by no more than toleranceUs, and the
// whole tune is heard that much later; otherwise with what was due
// toleranceUs ago, or with the beginning of the tone sounding then, so that
// no tone is heard from its middle.
void TimelineStart(ToneTimeline& timeline, int64_t nowUs, int64_t toleranceUs);

// Renders the next `frames` samples. A change that arrives after its sample
// was already rendered takes effect at once, and the rest of the stream is
// pushed back by as much, so that the steps after it keep their lengths.
void TimelineRender(ToneTimeline& timeline, int16_t* out, int frames);

// When the output has fallen behind the clock by more than toleranceUs (it
// stalled, or the thread was held up), not counting how late the stream's
// start made the tune, and the stream is silent, skips ahead
// to what should be sounding now: the silence and the whole tones that were
// due meanwhile are dropped, and a tone that is due now starts from its
// beginning (if it began within WholeToneUs). A tone that is sounding plays
// to its end first. Behind by less, the stream plays on late.
void TimelineCatchUp(ToneTimeline& timeline, int64_t nowUs, int64_t toleranceUs);

// True when nothing is pending and the stream has been silent for at least
// `samples` samples since the last change: the output may rest.
bool TimelineQuiet(const ToneTimeline& timeline, int64_t samples);

// True when every change has been rendered and the stream is silent: all
// there is to hear has been written.
bool TimelineDone(const ToneTimeline& timeline);
