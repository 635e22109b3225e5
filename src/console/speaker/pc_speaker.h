// The PC speaker of a Linux virtual console, driven through the console's
// tone ioctl on the controlling terminal.
#pragma once

// Opens the controlling terminal and checks that it lets the program sound
// its speaker (it does on one's own virtual console; a pseudo-terminal or a
// console without the right refuses). Silences it on the way.
bool PcSpeakerOpen();
// Starts or retunes the speaker at hz, or silences it for 0.
void PcSpeakerTone(int hz);
// Silences the speaker and closes the terminal.
void PcSpeakerClose();
// Silences the speaker; async-signal-safe.
void PcSpeakerSilence();
