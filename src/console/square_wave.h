// A square wave as the PC speaker makes it: full swings at the set frequency,
// retuned without a break in phase, silent at frequency 0. Pure: the audio
// outputs render their periods with it and the tests measure what it makes.
#pragma once

#include <cstdint>

struct SquareWave {
    int SampleRate = 48000;
    int Frequency = 0;          // Hz; 0 (or anything not below half the rate) is silence
    uint32_t Phase = 0;         // position in the cycle, a full turn is 2^32
    int16_t Amplitude = 8192;   // height of each half wave
};

// Writes `frames` mono samples at the wave's current frequency and moves the
// phase on, so that the next call (at the same or a new frequency) continues
// where this one stopped. Silence writes zeros and leaves the phase at the
// start of a cycle, so the next tone begins with a whole first half wave.
void RenderSquareWave(SquareWave& wave, int16_t* out, int frames);
