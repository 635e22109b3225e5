// The speaker where there is no sound device: the tone calls return at once,
// the audio thread gives up, and nothing reaches stderr, which is the screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "console/speaker/audio_output.h"
#include "console/speaker/speaker.h"

namespace {

// Points fd 2 at a file for as long as it lives and hands back what landed.
struct CapturedStderr {
    char Path[32] = "/tmp/speaker_stderr_XXXXXX";
    int File = mkstemp(Path);
    int Saved = dup(2);

    CapturedStderr() { dup2(File, 2); }
    std::string Release() {
        fflush(stderr);
        dup2(Saved, 2);
        close(Saved);
        std::string text;
        char buffer[512];
        lseek(File, 0, SEEK_SET);
        for (ssize_t n; (n = read(File, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
        close(File);
        unlink(Path);
        return text;
    }
};

bool Settled() {
    AudioStatus state = AudioState();
    return state != AudioStatus::Opening && state != AudioStatus::Playing;
}

TEST(SpeakerWithoutDevice, StaysSilentAndPrintsNothing) {
    // No sound server and no ALSA configuration, whatever this machine has.
    setenv("PULSE_SERVER", "unix:/nonexistent/pulse/native", 1);
    setenv("ALSA_CONFIG_PATH", "/nonexistent/alsa.conf", 1);
    CapturedStderr captured;
    SpeakerTone(1800);
    SpeakerTone(2000);
    SpeakerTone(0);
    if (AudioState() == AudioStatus::NotStarted) {
        SpeakerShutdown();
        captured.Release();
        GTEST_SKIP() << "this terminal has a PC speaker of its own";
    }
    // The thread tries both outputs; give it ample time to fail.
    for (int i = 0; i < 5000 && !Settled(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(AudioState(), AudioStatus::Unavailable);
    SpeakerTone(1800);  // no output any more: ignored
    SpeakerShutdown();
    SpeakerShutdown();
    SpeakerTone(1800);  // after the shutdown: ignored
    EXPECT_EQ(captured.Release(), "");
}

}  // namespace
