// The speaker through the system's wave output: a square wave rendered on a
// thread of its own, period by period, while the console thread only records
// each change of tone. Without a sound device the tone stays silent.
#pragma once

// Starts or retunes the tone at hz, or silences it for 0. Never waits.
void WindowsToneOn(int hz);
// Silences the tone and closes the output; waits a few milliseconds at most.
void WindowsToneShutdown();

enum class ToneStatus { NotStarted, Opening, Playing, Unavailable, Closed };
ToneStatus WindowsToneState();
