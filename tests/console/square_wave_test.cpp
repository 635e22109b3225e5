#include "console/square_wave.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int16_t> Render(SquareWave& wave, int frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames));
    RenderSquareWave(wave, out.data(), frames);
    return out;
}

// Lengths of the runs of equal samples, first and last included.
std::vector<int> Runs(const std::vector<int16_t>& samples) {
    std::vector<int> runs;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (i == 0 || samples[i] != samples[i - 1]) runs.push_back(0);
        ++runs.back();
    }
    return runs;
}

int RisingEdges(const std::vector<int16_t>& samples) {
    int edges = 0;
    for (size_t i = 1; i < samples.size(); ++i) edges += samples[i - 1] < 0 && samples[i] > 0;
    return edges;
}

TEST(SquareWave, OneSecondHoldsAsManyCyclesAsTheFrequency) {
    for (int hz : {19, 440, 1800, 2000, 12000}) {
        for (int rate : {44100, 48000}) {
            SquareWave wave;
            wave.SampleRate = rate;
            wave.Frequency = hz;
            std::vector<int16_t> second = Render(wave, rate);
            EXPECT_NEAR(RisingEdges(second), hz, 1) << hz << " Hz at " << rate;
            EXPECT_EQ(second.front(), wave.Amplitude) << "a tone starts on a high half wave";
        }
    }
}

TEST(SquareWave, RetuningToTheSameFrequencyContinuesTheWaveUnbroken) {
    SquareWave whole;
    whole.Frequency = 1800;
    std::vector<int16_t> expected = Render(whole, 1440);
    // Ten 3 ms steps, and periods that do not fall on a half wave's edge.
    for (int chunk : {144, 1, 7, 192}) {
        SquareWave wave;
        std::vector<int16_t> pieces;
        while (pieces.size() < expected.size()) {
            wave.Frequency = 1800;
            int frames = std::min<int>(chunk, static_cast<int>(expected.size() - pieces.size()));
            std::vector<int16_t> piece = Render(wave, frames);
            pieces.insert(pieces.end(), piece.begin(), piece.end());
        }
        EXPECT_EQ(pieces, expected) << "in pieces of " << chunk;
    }
}

TEST(SquareWave, RetuningKeepsThePhaseSoNoHalfWaveIsCutShortOrStretched) {
    // At 48 kHz a half wave is 13 or 14 samples at 1800 Hz and 12 at 2000 Hz;
    // the one that spans the retune lies between, never outside.
    SquareWave wave;
    wave.Frequency = 1800;
    std::vector<int16_t> samples = Render(wave, 1447);  // stop inside a half wave
    wave.Frequency = 2000;
    std::vector<int16_t> after = Render(wave, 480);
    samples.insert(samples.end(), after.begin(), after.end());
    std::vector<int> runs = Runs(samples);
    for (size_t i = 0; i + 1 < runs.size(); ++i) {
        EXPECT_GE(runs[i], 12) << "half wave " << i;
        EXPECT_LE(runs[i], 14) << "half wave " << i;
    }
}

TEST(SquareWave, SilenceIsZeroAndTheNextToneStartsWithAWholeHalfWave) {
    SquareWave wave;
    wave.Frequency = 1800;
    Render(wave, 20);  // stop in the middle of the first half wave
    wave.Frequency = 0;
    EXPECT_EQ(Render(wave, 100), std::vector<int16_t>(100, 0));
    wave.Frequency = 2000;
    std::vector<int16_t> tone = Render(wave, 48);
    EXPECT_EQ(tone.front(), wave.Amplitude);
    EXPECT_EQ(Runs(tone), (std::vector<int>{12, 12, 12, 12}));
}

TEST(SquareWave, ToneThatTheRateCannotCarryIsSilentNotFoldedIntoAnotherPitch) {
    for (int hz : {24000, 30000, 1193180}) {
        SquareWave wave;
        wave.Frequency = hz;
        EXPECT_EQ(Render(wave, 480), std::vector<int16_t>(480, 0)) << hz << " Hz";
    }
}

}  // namespace
