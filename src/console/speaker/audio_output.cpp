#include "console/speaker/audio_output.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "console/speaker/alsa_output.h"
#include "console/speaker/output_start.h"
#include "console/speaker/pulse_output.h"
#include "console/speaker/tone_timeline.h"

namespace {

constexpr int SampleRate = 48000;
constexpr int PeriodFrames = 192;                     // 4 ms
constexpr int BufferFrames = 3 * PeriodFrames;        // 12 ms queued ahead
// A change is heard the output's buffer, one period and this much after its
// time: room for calls that arrive late (a slow wake-up, a long drawing)
// without their steps having to move.
constexpr int LateRoomFrames = 2 * PeriodFrames;
constexpr int64_t RestAfterSamples = SampleRate / 2;  // silent this long: stop writing
constexpr int64_t CatchUpUs = 50000;                 // behind by more: drop what was due, at a silence
// A stream that has taken this much without ever making a write wait is
// taken to be playing.
constexpr int64_t StartMostFrames = 8 * BufferFrames;
// At the end the program waits this long at most for what is still to be
// heard (the last chirp's tail is on its way through the output's buffers);
// a stalled output is then left to the process's exit. A tune whose start
// the output held back is heard that much later, so the wait is that much
// longer.
constexpr int DrainWaitMs = 250;

enum class Output { None, Pulse, Alsa };

// Shared between the console thread and the audio thread. All of it is
// trivially destructible, so an exit while the thread still runs tears
// nothing down under it.
std::mutex TimelineLock;
ToneTimeline Timeline;                  // guarded by TimelineLock
std::atomic<uint32_t> Wake{0};          // bumped on every change and on stop
std::atomic<bool> StopAsked{false};     // play out what was asked for, then close
std::atomic<bool> Abandoned{false};     // the program stopped waiting: close at once
std::atomic<AudioStatus> State{AudioStatus::NotStarted};
std::atomic<bool> Starting{true};       // the stream is not playing yet
std::atomic<int64_t> StartLateByUs{0};  // how late the stream's start made the tune
int64_t LeadUs = 0;                     // how far ahead of the output the thread writes
char PulseServer[256];                  // written before the thread starts

Output OpenOutput() {
    {
        std::lock_guard<std::mutex> guard(TimelineLock);
        Timeline.Wave.SampleRate = SampleRate;
    }
    if (PulseOpen(std::string(PulseServer), SampleRate, PeriodFrames, BufferFrames)) {
        std::lock_guard<std::mutex> guard(TimelineLock);
        Timeline.DelayUs = int64_t{BufferFrames + PeriodFrames + LateRoomFrames} * 1000000 / SampleRate;
        LeadUs = int64_t{BufferFrames} * 1000000 / SampleRate;
        return Output::Pulse;
    }
    int granted = 0;
    if (AlsaOpen(SampleRate, BufferFrames * 1000000 / SampleRate, granted)) {
        if (granted <= 0) granted = BufferFrames;
        std::lock_guard<std::mutex> guard(TimelineLock);
        Timeline.DelayUs = int64_t{granted + PeriodFrames + LateRoomFrames} * 1000000 / SampleRate;
        LeadUs = int64_t{granted} * 1000000 / SampleRate;
        return Output::Alsa;
    }
    return Output::None;
}

bool WritePeriod(Output output, const int16_t* samples) {
    if (output == Output::Pulse) return PulseWrite(samples, PeriodFrames);
    return AlsaWrite(samples, PeriodFrames, Abandoned);
}

// Waits until the output has played everything written.
void DrainOutput(Output output) {
    if (output == Output::Pulse) PulseDrain();
    if (output == Output::Alsa) AlsaDrain();
}

void CloseOutput(Output output) {
    if (output == Output::Pulse) PulseClose();
    if (output == Output::Alsa) AlsaClose();
}

void AudioThread() {
    Output output = OpenOutput();
    if (output == Output::None) {
        State = AudioStatus::Unavailable;
        return;
    }
    State = AudioStatus::Playing;
    int16_t period[PeriodFrames];
    bool broken = false;
    bool finished = false;
    OutputStart start;
    while (!broken && !Abandoned.load()) {
        if (Starting.load()) {
            if (StopAsked.load()) {
                std::lock_guard<std::mutex> guard(TimelineLock);
                if (TimelineDone(Timeline)) break;  // nothing left to be heard
            }
            // Silence until the output plays; then the tune's schedule
            // begins with what the output plays next, a buffer ahead.
            for (int16_t& sample : period) sample = 0;
            int64_t began = SpeakerClockUs();
            broken = !WritePeriod(output, period);
            int64_t returned = SpeakerClockUs();
            if (broken || !OutputPlays(start, PeriodFrames, began, returned, PeriodFrames * 1000000 / SampleRate,
                                       StartMostFrames))
                continue;
            std::lock_guard<std::mutex> guard(TimelineLock);
            TimelineStart(Timeline, returned + LeadUs, StartAllowanceUs);
            StartLateByUs = Timeline.StartSlip * 1000000 / SampleRate;
            Starting = false;
            continue;
        }
        uint32_t seen = Wake.load();
        bool stopping = StopAsked.load();
        bool quiet = false;
        {
            std::lock_guard<std::mutex> guard(TimelineLock);
            TimelineCatchUp(Timeline, SpeakerClockUs(), CatchUpUs);
            finished = stopping && TimelineDone(Timeline);
            quiet = !stopping && TimelineQuiet(Timeline, RestAfterSamples);
            if (!quiet && !finished) TimelineRender(Timeline, period, PeriodFrames);
        }
        if (finished) break;
        if (!quiet) {
            broken = !WritePeriod(output, period);
            continue;
        }
        // Long silent: stop feeding the output until the next tone, then
        // start the stream afresh.
        if (output == Output::Alsa) AlsaRest();
        while (Wake.load() == seen && !StopAsked.load()) Wake.wait(seen);
        start = OutputStart{};
        StartLateByUs = 0;
        Starting = true;
    }
    // The last tone's tail is still in the output's buffers: let it be heard.
    if (finished && !Abandoned.load()) DrainOutput(output);
    CloseOutput(output);
    State = broken && !StopAsked.load() ? AudioStatus::Unavailable : AudioStatus::Closed;
}

void StartThread() {
    // libpulse logs its errors on stderr, which is the screen: send them to
    // the journal (or syslog where there is none) instead.
    setenv("PULSE_LOG_SYSLOG", "1", 1);
    setenv("PULSE_LOG_JOURNAL", "1", 1);
    std::string server = FindPulseServer();
    if (server.size() >= sizeof PulseServer) server.clear();  // no socket path is that long
    server.copy(PulseServer, server.size());
    PulseServer[server.size()] = '\0';
    State = AudioStatus::Opening;
    // Signals are the console thread's business: the audio thread and the
    // threads the libraries start from it take none.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    try {
        std::thread(AudioThread).detach();
    } catch (...) {
        State = AudioStatus::Unavailable;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

bool Running() {
    AudioStatus state = State.load();
    return state == AudioStatus::Opening || state == AudioStatus::Playing;
}

}  // namespace

int64_t SpeakerClockUs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
}

void AudioTone(int hz, int64_t atUs) {
    AudioStatus state = State.load();
    if (state == AudioStatus::Unavailable || state == AudioStatus::Closed || StopAsked.load()) return;
    if (state == AudioStatus::NotStarted) {
        if (hz == 0) return;
        StartThread();
    }
    {
        std::lock_guard<std::mutex> guard(TimelineLock);
        TimelinePush(Timeline, ToneChange{atUs, hz});
    }
    Wake.fetch_add(1);
    Wake.notify_one();
}

void AudioStop() {
    if (StopAsked.exchange(true)) return;
    if (!Running()) return;
    {
        // Stopping silences the tone, should one still be sounding.
        std::lock_guard<std::mutex> guard(TimelineLock);
        TimelinePush(Timeline, ToneChange{SpeakerClockUs(), 0});
    }
    Wake.fetch_add(1);
    Wake.notify_one();
    auto Longest = [] {
        int64_t late = Starting.load() ? StartAllowanceUs : StartLateByUs.load();
        return DrainWaitMs + static_cast<int>(late / 1000);
    };
    for (int waited = 0; waited < Longest() && Running(); ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Abandoned = true;
}

AudioStatus AudioState() { return State.load(); }

int64_t AudioStartLateUs() { return StartLateByUs.load(); }
