// The tone through the machine's audio output: a thread of its own opens the
// output the first time a tone is asked for (PulseAudio, else ALSA), then
// renders the tone period by period while the console thread only records
// its changes. Without an output the thread ends and the tone stays silent.
#pragma once

enum class AudioStatus { NotStarted, Opening, Playing, Unavailable, Closed };

// Records a change of tone (hz, 0 = silence) at the current time, starting
// the thread on the first one. Never waits for the output.
void AudioTone(int hz);
// Asks the thread to drop what is queued and close the output, and waits a
// few milliseconds for it at most. Later tones are ignored.
void AudioStop();
// Where the audio output stands.
AudioStatus AudioState();
