#include "console/speaker/speaker.h"

#include <atomic>

#include "console/speaker/audio_output.h"
#include "console/speaker/pc_speaker.h"

namespace {

enum class Route { Undecided, PcSpeaker, Audio };

Route Chosen = Route::Undecided;
std::atomic<bool> ShutDown{false};

}  // namespace

void SpeakerToneAt(int hz, int64_t atUs) {
    if (ShutDown.load()) return;
    if (hz < 0) hz = 0;
    if (Chosen == Route::Undecided) {
        if (hz == 0) return;  // nothing sounds yet
        Chosen = PcSpeakerOpen() ? Route::PcSpeaker : Route::Audio;
    }
    if (Chosen == Route::PcSpeaker) {
        PcSpeakerTone(hz);
    } else {
        AudioTone(hz, atUs);
    }
}

void SpeakerTone(int hz) { SpeakerToneAt(hz, SpeakerClockUs()); }

void SpeakerShutdown() {
    if (ShutDown.exchange(true)) return;
    PcSpeakerClose();
    AudioStop();
}

void SpeakerEmergencySilence() { PcSpeakerSilence(); }
