// The speaker: the tone the console starts and stops, made audible on the
// machine the program runs on (the PC speaker of a Linux virtual console,
// otherwise the default audio output). Without either it stays silent.
#pragma once

// Starts or retunes the tone at hz (above 18), or silences it for 0.
// Never blocks: the sound device is opened on a thread of its own the first
// time a tone is asked for.
void SpeakerTone(int hz);

// Silences the speaker and releases the sound device. Safe to call more than
// once and from any exit path; returns within a few milliseconds.
void SpeakerShutdown();

// Silences the PC speaker from a fatal-signal handler (async-signal-safe).
// The audio output stops by itself when the process dies.
void SpeakerEmergencySilence();
