// Plays the quit screen's chirps on the real speaker, timed as the console
// times them (each step stamped with its time on the schedule of pauses,
// the wake-ups late by whatever the machine makes them), and prints how long
// the speaker calls took and which output played. A check by ear and by
// recording; the tests do not run it.
//   speaker_check [chirps [rounds]]   (rounds a second apart)
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "console/speaker/audio_output.h"
#include "console/speaker/speaker.h"

namespace {

using Clock = std::chrono::steady_clock;

double LongestCallUs = 0;
int LongestCall = 0;
int Calls = 0;

void Timed(int hz, int64_t atUs) {
    Clock::time_point before = Clock::now();
    SpeakerToneAt(hz, atUs);
    double us = std::chrono::duration<double, std::micro>(Clock::now() - before).count();
    ++Calls;
    if (us > LongestCallUs) {
        LongestCallUs = us;
        LongestCall = Calls;
    }
}

const char* StateName(AudioStatus state) {
    switch (state) {
        case AudioStatus::NotStarted: return "not started (PC speaker)";
        case AudioStatus::Opening: return "opening";
        case AudioStatus::Playing: return "playing";
        case AudioStatus::Unavailable: return "unavailable";
        case AudioStatus::Closed: return "closed";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv) {
    int chirps = argc > 1 ? std::atoi(argv[1]) : 12;
    int rounds = argc > 2 ? std::atoi(argv[2]) : 1;
    Clock::time_point start = Clock::now();
    int64_t atUs = SpeakerClockUs();
    auto Step = [&](int hz, int ms) {
        Timed(hz, atUs);
        atUs += int64_t{ms} * 1000;
        timespec until{static_cast<time_t>(atUs / 1000000), static_cast<long>(atUs % 1000000) * 1000};
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
    };
    for (int round = 0; round < rounds; ++round) {
        if (round > 0) Step(0, 1000);  // long enough for the output to rest
        for (int chirp = 0; chirp < chirps; ++chirp) {
            for (int step = 0; step < 10; ++step) Step(1800, 3);
            Step(2000, 1);
            Step(0, 100);
        }
    }
    Timed(0, atUs);
    AudioStatus played = AudioState();
    Clock::time_point before = Clock::now();
    SpeakerShutdown();
    double shutdownMs = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
    SpeakerShutdown();
    // Known once the output plays, which may be after the tune's end.
    double startLateMs = static_cast<double>(AudioStartLateUs()) / 1000;
    double totalMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("chirps %d x %d, output %s, heard %.1f ms late for the output's start, longest tone call %.1f us "
                "(call %d of %d), shutdown %.2f ms, total %.1f ms\n",
                chirps, rounds, StateName(played), startLateMs, LongestCallUs, LongestCall, Calls, shutdownMs,
                totalMs);
    return 0;
}
