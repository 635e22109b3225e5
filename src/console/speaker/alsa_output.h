// The fallback audio output: ALSA's default device. The library is loaded
// when first needed and never writes a word to the terminal.
#pragma once

#include <atomic>
#include <cstdint>

// Opens a mono 16-bit stream at `rate` with about `bufferUs` of buffer.
// Returns false, quietly, when there is no library or no device; otherwise
// sets the buffer length the device granted.
bool AlsaOpen(int rate, int bufferUs, int& grantedBufferFrames);
// Waits for room and writes the samples; gives up early once `stop` is set.
// False when the device broke.
bool AlsaWrite(const int16_t* samples, int frames, const std::atomic<bool>& stop);
// Stops the stream (dropping what is queued) until the next write.
void AlsaRest();
// Waits until the device has played everything written.
void AlsaDrain();
// Drops what is queued and closes the device.
void AlsaClose();
