// The default audio output through the PulseAudio simple API (PipeWire
// desktops serve it too). The library is loaded when first needed, so the
// program runs without it and its start-up never pays for it.
#pragma once

#include <cstdint>
#include <string>

// Where the sound server listens: "" when there is none to be found (then
// there is nothing to open), "default" when the user named one in
// PULSE_SERVER, else "unix:" and the socket of the running server. Never a
// server that would have to be started first. Reads the environment: call
// it before the audio thread runs.
std::string FindPulseServer();

// Opens a mono 16-bit stream at `rate` with room for about `bufferFrames`.
// Returns false, quietly, when there is no library or no server.
bool PulseOpen(const std::string& server, int rate, int periodFrames, int bufferFrames);
// Blocks until the samples are queued; false when the stream broke.
bool PulseWrite(const int16_t* samples, int frames);
// Waits until the server has played everything queued.
void PulseDrain();
// Drops what is queued and closes the stream at once.
void PulseClose();
