#pragma once

#include <cstdint>

struct ToneStep {
    int16_t StartFrequency;  // Hz; negative: silence; 0 in a later record ends the tune
    int16_t FrequencyStep;
    int16_t StepDuration;  // milliseconds
    int16_t StepCount;
};

extern const ToneStep ChirpTune[4];

// Plays the tune on the speaker and returns with the speaker silent.
void PlayTune(const ToneStep* tune);
