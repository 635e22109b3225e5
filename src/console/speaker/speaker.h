// The speaker: the tone the console starts and stops, made audible on the
// machine the program runs on (the PC speaker of a Linux virtual console,
// otherwise the default audio output). Without either it stays silent.
#pragma once

#include <cstdint>

// Starts or retunes the tone at hz (above 18), or silences it for 0, as of
// atUs on the monotonic clock (CLOCK_MONOTONIC microseconds): the program's
// own time of the change. The audio output sounds each step for exactly the
// time between its changes, counted in samples, a short fixed delay later;
// the PC speaker acts at once. Never blocks: the sound device is opened on a
// thread of its own the first time a tone is asked for.
void SpeakerToneAt(int hz, int64_t atUs);
// The same, as of now.
void SpeakerTone(int hz);

// Silences the speaker and releases the sound device, after letting the
// audio output play out what it still holds (a quarter of a second at
// most, plus as long as a late start of the output made the tune late). Safe to call more than once and from any exit path.
void SpeakerShutdown();

// Silences the PC speaker from a fatal-signal handler (async-signal-safe).
// The audio output stops by itself when the process dies.
void SpeakerEmergencySilence();
