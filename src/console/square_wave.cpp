#include "console/square_wave.h"

void RenderSquareWave(SquareWave& wave, int16_t* out, int frames) {
    // A tone at or above half the sample rate cannot be drawn; it would fold
    // back into a wrong, audible pitch, so it stays silent (it is above
    // hearing at the usual rates anyway).
    bool audible = wave.Frequency > 0 && wave.SampleRate > 0 &&
                   static_cast<int64_t>(wave.Frequency) * 2 < wave.SampleRate;
    if (!audible) {
        for (int i = 0; i < frames; ++i) out[i] = 0;
        wave.Phase = 0;
        return;
    }
    // Phase step per sample in 1/2^32 turns, rounded to the nearest: the
    // pitch is off by less than one cycle a day.
    const uint64_t turn = uint64_t{1} << 32;
    const uint64_t scaled = static_cast<uint64_t>(wave.Frequency) * turn;
    const uint64_t rate = static_cast<uint64_t>(wave.SampleRate);
    const uint32_t step = static_cast<uint32_t>((scaled + rate / 2) / rate);
    const int16_t high = wave.Amplitude;
    const int16_t low = static_cast<int16_t>(-wave.Amplitude);
    for (int i = 0; i < frames; ++i) {
        out[i] = wave.Phase < 0x80000000u ? high : low;
        wave.Phase += step;
    }
}
