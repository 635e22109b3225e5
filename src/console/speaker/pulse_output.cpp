#include "console/speaker/pulse_output.h"

#include <dlfcn.h>
#include <pulse/simple.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

struct PulseLibrary {
    decltype(&pa_simple_new) New = nullptr;
    decltype(&pa_simple_write) Write = nullptr;
    decltype(&pa_simple_drain) Drain = nullptr;
    decltype(&pa_simple_free) Free = nullptr;
};

PulseLibrary Pulse;
pa_simple* Stream = nullptr;

bool LoadPulse() {
    if (Pulse.New) return true;
    void* library = dlopen("libpulse-simple.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    Pulse.New = reinterpret_cast<decltype(&pa_simple_new)>(dlsym(library, "pa_simple_new"));
    Pulse.Write = reinterpret_cast<decltype(&pa_simple_write)>(dlsym(library, "pa_simple_write"));
    Pulse.Drain = reinterpret_cast<decltype(&pa_simple_drain)>(dlsym(library, "pa_simple_drain"));
    Pulse.Free = reinterpret_cast<decltype(&pa_simple_free)>(dlsym(library, "pa_simple_free"));
    if (Pulse.New && Pulse.Write && Pulse.Drain && Pulse.Free) return true;
    Pulse = PulseLibrary{};
    return false;
}

bool IsSocket(const std::string& path) {
    struct stat status {};
    return !path.empty() && stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

std::string FindPulseServer() {
    // A server named by the user is his to choose; libpulse reads it itself
    // and does not start a daemon for it.
    if (!Environment("PULSE_SERVER").empty()) return "default";
    // Otherwise only a server that is already listening: given by its socket,
    // libpulse connects to it or fails at once, and never spawns one.
    std::string candidates[] = {
        Environment("PULSE_RUNTIME_PATH").empty() ? "" : Environment("PULSE_RUNTIME_PATH") + "/native",
        Environment("XDG_RUNTIME_DIR").empty() ? "" : Environment("XDG_RUNTIME_DIR") + "/pulse/native",
        "/run/user/" + std::to_string(getuid()) + "/pulse/native",
        "/var/run/pulse/native",
    };
    for (const std::string& path : candidates) {
        if (IsSocket(path)) return "unix:" + path;
    }
    return "";
}

bool PulseOpen(const std::string& server, int rate, int periodFrames, int bufferFrames) {
    if (server.empty() || !LoadPulse()) return false;
    pa_sample_spec sampleFormat{};
    sampleFormat.format = PA_SAMPLE_S16LE;
    sampleFormat.rate = static_cast<uint32_t>(rate);
    sampleFormat.channels = 1;
    // A short buffer refilled a period at a time: the delay between a call
    // and its sound stays small and the same.
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.tlength = static_cast<uint32_t>(bufferFrames * 2);
    attributes.prebuf = static_cast<uint32_t>(-1);
    attributes.minreq = static_cast<uint32_t>(periodFrames * 2);
    attributes.fragsize = static_cast<uint32_t>(-1);
    int error = 0;
    Stream = Pulse.New(server == "default" ? nullptr : server.c_str(), "vornapp", PA_STREAM_PLAYBACK,
                       nullptr, "speaker", &sampleFormat, nullptr, &attributes, &error);
    return Stream != nullptr;
}

bool PulseWrite(const int16_t* samples, int frames) {
    if (!Stream) return false;
    int error = 0;
    return Pulse.Write(Stream, samples, static_cast<size_t>(frames) * 2, &error) == 0;
}

void PulseDrain() {
    if (!Stream) return;
    int error = 0;
    Pulse.Drain(Stream, &error);
}

void PulseClose() {
    // Freeing the stream disconnects it: the server drops what it still
    // holds instead of playing it out.
    if (Stream) Pulse.Free(Stream);
    Stream = nullptr;
}
