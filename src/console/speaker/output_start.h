// A new stream's start. A sound server may hold a new stream back before it
// plays (one that has been idle wakes its device first): that wait is the
// output starting, not a stall. So a stream is fed silence until it plays,
// and the tune's schedule begins only then; a tune whose start was held
// back is heard whole, late by as much, instead of losing its first tones.
#pragma once

#include <cstdint>

// A start held back longer than this counts as a stall for the rest: the
// tones that were due before it are dropped as after any stall.
constexpr int64_t StartAllowanceUs = 2000000;

struct OutputStart {
    int64_t Frames = 0;  // silence written to the stream so far
};

// Called after each period of silence written to a starting stream, with
// the times the write began and returned. True once the output plays: a
// write had to wait for room, which the output made by playing (however
// long it held the stream back before that). An output that never makes a
// write wait counts as playing once it has taken `mostFrames`.
bool OutputPlays(OutputStart& start, int frames, int64_t writeBeganUs, int64_t writeReturnedUs, int64_t periodUs,
                 int64_t mostFrames);
