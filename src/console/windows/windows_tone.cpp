#include "console/windows/windows_tone.h"

#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cstring>

#include "console/speaker/tone_timeline.h"
#include "console/windows/windows_console.h"

namespace {

constexpr int SampleRate = 48000;
constexpr int PeriodFrames = 480;                     // 10 ms
constexpr int Buffers = 4;                            // 40 ms queued ahead at most
constexpr int64_t RestAfterSamples = SampleRate / 2;  // silent this long: stop writing
constexpr int64_t CatchUpUs = 80000;                  // the sound may lag this much, no more
constexpr int64_t StartLateUs = CatchUpUs / 2;
constexpr DWORD StopWaitMs = 20;

// Shared between the console thread and the tone thread; nothing here has a
// destructor, so an exit while the thread runs tears nothing down under it.
SRWLOCK timelineLock = SRWLOCK_INIT;
ToneTimeline timeline;  // guarded by timelineLock
std::atomic<bool> stopAsked{false};
std::atomic<ToneStatus> state{ToneStatus::NotStarted};
HANDLE wake = nullptr;      // a change of tone, or the stop
HANDLE done = nullptr;      // the output finished a buffer
HANDLE thread = nullptr;

struct Locked {
    Locked() { AcquireSRWLockExclusive(&timelineLock); }
    ~Locked() { ReleaseSRWLockExclusive(&timelineLock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

int16_t samples[Buffers][PeriodFrames];
WAVEHDR headers[Buffers];

DWORD WINAPI ToneThread(void*) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = SampleRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = SampleRate * 2;
    HWAVEOUT output = nullptr;
    if (waveOutOpen(&output, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(done), 0, CALLBACK_EVENT) !=
        MMSYSERR_NOERROR) {
        state = ToneStatus::Unavailable;
        return 0;
    }
    for (int b = 0; b < Buffers; ++b) {
        headers[b] = WAVEHDR{};
        headers[b].lpData = reinterpret_cast<LPSTR>(samples[b]);
        headers[b].dwBufferLength = sizeof samples[b];
        waveOutPrepareHeader(output, &headers[b], sizeof headers[b]);
        headers[b].dwFlags |= WHDR_DONE;  // free to fill
    }
    {
        Locked guard;
        timeline.Wave.SampleRate = SampleRate;
        timeline.DelayUs = int64_t{(Buffers + 1) * PeriodFrames} * 1000000 / SampleRate;
        TimelineStart(timeline, WindowsNowUs(), StartLateUs);
    }
    state = ToneStatus::Playing;
    bool broken = false;
    while (!stopAsked.load() && !broken) {
        bool quiet = false;
        bool wrote = false;
        for (int b = 0; b < Buffers && !broken; ++b) {
            if ((headers[b].dwFlags & WHDR_DONE) == 0) continue;
            {
                Locked guard;
                TimelineCatchUp(timeline, WindowsNowUs(), CatchUpUs);
                quiet = TimelineQuiet(timeline, RestAfterSamples);
                if (quiet) break;
                TimelineRender(timeline, samples[b], PeriodFrames);
            }
            headers[b].dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
            broken = waveOutWrite(output, &headers[b], sizeof headers[b]) != MMSYSERR_NOERROR;
            wrote = true;
        }
        if (broken) break;
        if (quiet) {
            bool allDone = true;
            for (const WAVEHDR& header : headers) allDone = allDone && (header.dwFlags & WHDR_DONE) != 0;
            if (allDone) {
                // Long silent: nothing is fed until the next tone, which
                // begins a fresh stream.
                WaitForSingleObject(wake, INFINITE);
                Locked guard;
                TimelineStart(timeline, WindowsNowUs(), StartLateUs);
                continue;
            }
        }
        if (!wrote || quiet) {
            HANDLE handles[2] = {done, wake};
            WaitForMultipleObjects(2, handles, FALSE, INFINITE);
        }
    }
    waveOutReset(output);
    for (WAVEHDR& header : headers) waveOutUnprepareHeader(output, &header, sizeof header);
    waveOutClose(output);
    state = broken && !stopAsked.load() ? ToneStatus::Unavailable : ToneStatus::Closed;
    return 0;
}

int64_t Clock() { return WindowsNowUs(); }

}  // namespace

void WindowsToneOn(int hz) {
    ToneStatus now = state.load();
    if (now == ToneStatus::Unavailable || now == ToneStatus::Closed || stopAsked.load()) return;
    if (hz < 0) hz = 0;
    if (now == ToneStatus::NotStarted) {
        if (hz == 0) return;  // nothing sounds yet
        wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        state = ToneStatus::Opening;
        thread = wake != nullptr && done != nullptr ? CreateThread(nullptr, 0, ToneThread, nullptr, 0, nullptr)
                                                    : nullptr;
        if (thread == nullptr) {
            state = ToneStatus::Unavailable;
            return;
        }
    }
    {
        Locked guard;
        TimelinePush(timeline, ToneChange{Clock(), hz});
    }
    SetEvent(wake);
}

void WindowsToneShutdown() {
    if (stopAsked.exchange(true)) return;
    if (thread == nullptr) return;
    SetEvent(wake);
    WaitForSingleObject(thread, StopWaitMs);
}

ToneStatus WindowsToneState() { return state.load(); }
