#include "ui/tune.h"

#include "console/console.h"

// One chirp: 30 ms at 1800 Hz, 1 ms at 2000 Hz, 100 ms of silence.
const ToneStep ChirpTune[4] = {{1800, 0, 3, 10}, {2000, 0, 1, 1}, {-1, 0, 100, 1}, {0, 0, 0, 0}};

void PlayTune(const ToneStep* tune) {
    // The first record always plays; the tune ends at the first later record
    // that starts at 0 Hz.
    const ToneStep* record = tune;
    for (;;) {
        int frequency = record->StartFrequency;
        for (int step = 0; step < record->StepCount; ++step) {
            if (frequency < 0)
                ToneOff();
            else
                ToneOn(frequency);  // 18 Hz or less leaves the old tone sounding
            Pause(record->StepDuration);
            frequency += record->FrequencyStep;
        }
        ++record;
        if (record->StartFrequency == 0) break;
    }
    ToneOff();
}
