// The tone through the machine's audio output: a thread of its own opens the
// output the first time a tone is asked for (PulseAudio, else ALSA), then
// renders the tone period by period while the console thread only records
// its changes. Without an output the thread ends and the tone stays silent.
#pragma once

#include <cstdint>

enum class AudioStatus { NotStarted, Opening, Playing, Unavailable, Closed };

// The clock the tone times are read on: CLOCK_MONOTONIC, in microseconds
// (the terminal's clock too).
int64_t SpeakerClockUs();

// Records a change of tone (hz, 0 = silence) that the program made at atUs,
// starting the thread on the first one. Never waits for the output.
void AudioTone(int hz, int64_t atUs);
// Silences the tone and lets the output play what it still holds to the
// end, then closes it; waits for that a quarter of a second at most, plus
// as long as the output's start made the tune late (an output that stalled
// is left to the process's exit). Later tones are ignored.
void AudioStop();
// Where the audio output stands.
AudioStatus AudioState();
// How much later than asked the tune is heard because the output took that
// long to open and play (0 when it started in time).
int64_t AudioStartLateUs();
