#include "console/speaker/alsa_output.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <cerrno>

namespace {

struct AlsaLibrary {
    decltype(&snd_lib_error_set_handler) SetErrorHandler = nullptr;
    decltype(&snd_pcm_open) Open = nullptr;
    decltype(&snd_pcm_set_params) SetParams = nullptr;
    decltype(&snd_pcm_get_params) GetParams = nullptr;
    decltype(&snd_pcm_writei) Write = nullptr;
    decltype(&snd_pcm_wait) Wait = nullptr;
    decltype(&snd_pcm_recover) Recover = nullptr;
    decltype(&snd_pcm_drop) Drop = nullptr;
    decltype(&snd_pcm_drain) Drain = nullptr;
    decltype(&snd_pcm_nonblock) NonBlock = nullptr;
    decltype(&snd_pcm_prepare) Prepare = nullptr;
    decltype(&snd_pcm_close) Close = nullptr;
};

AlsaLibrary Alsa;
snd_pcm_t* Device = nullptr;
bool Resting = false;

// ALSA reports every failure on stderr unless told otherwise; stderr is the
// screen here.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

template <typename F>
bool Find(void* library, F& function, const char* name) {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

bool LoadAlsa() {
    if (Alsa.Open) return true;
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    AlsaLibrary found;
    bool complete = Find(library, found.SetErrorHandler, "snd_lib_error_set_handler") &&
                    Find(library, found.Open, "snd_pcm_open") &&
                    Find(library, found.SetParams, "snd_pcm_set_params") &&
                    Find(library, found.GetParams, "snd_pcm_get_params") &&
                    Find(library, found.Write, "snd_pcm_writei") &&
                    Find(library, found.Wait, "snd_pcm_wait") &&
                    Find(library, found.Recover, "snd_pcm_recover") &&
                    Find(library, found.Drop, "snd_pcm_drop") &&
                    Find(library, found.Drain, "snd_pcm_drain") &&
                    Find(library, found.NonBlock, "snd_pcm_nonblock") &&
                    Find(library, found.Prepare, "snd_pcm_prepare") &&
                    Find(library, found.Close, "snd_pcm_close");
    if (!complete) return false;
    found.SetErrorHandler(QuietAlsa);
    Alsa = found;
    return true;
}

}  // namespace

bool AlsaOpen(int rate, int bufferUs, int& grantedBufferFrames) {
    if (!LoadAlsa()) return false;
    // Non-blocking, so that a busy device fails at once instead of waiting.
    if (Alsa.Open(&Device, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
        Device = nullptr;
        return false;
    }
    if (Alsa.SetParams(Device, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                       static_cast<unsigned>(rate), 1, static_cast<unsigned>(bufferUs)) < 0) {
        AlsaClose();
        return false;
    }
    snd_pcm_uframes_t buffer = 0;
    snd_pcm_uframes_t period = 0;
    if (Alsa.GetParams(Device, &buffer, &period) < 0) buffer = 0;
    grantedBufferFrames = static_cast<int>(buffer);
    Resting = false;
    return true;
}

bool AlsaWrite(const int16_t* samples, int frames, const std::atomic<bool>& stop) {
    if (!Device) return false;
    if (Resting) {
        if (Alsa.Prepare(Device) < 0) return false;
        Resting = false;
    }
    while (frames > 0 && !stop.load(std::memory_order_relaxed)) {
        snd_pcm_sframes_t written = Alsa.Write(Device, samples, static_cast<snd_pcm_uframes_t>(frames));
        if (written == -EAGAIN) {
            Alsa.Wait(Device, 10);
            continue;
        }
        if (written < 0) {
            if (Alsa.Recover(Device, static_cast<int>(written), 1) < 0) return false;
            continue;
        }
        samples += written;
        frames -= static_cast<int>(written);
    }
    return true;
}

void AlsaRest() {
    if (!Device || Resting) return;
    Alsa.Drop(Device);
    Resting = true;
}

void AlsaDrain() {
    if (!Device || Resting) return;
    // A non-blocking stream would only be told to drain: block until the
    // device has played what it holds.
    if (Alsa.NonBlock(Device, 0) < 0) return;
    Alsa.Drain(Device);
}

void AlsaClose() {
    if (!Device) return;
    Alsa.Drop(Device);
    Alsa.Close(Device);
    Device = nullptr;
}
