// The key queue, the waits and Ctrl-Break.
#include <deque>

#include "console/alarms.h"
#include "console/backend.h"
#include "console/break_check.h"
#include "console/console.h"

namespace {

std::deque<uint8_t> keyQueue;
bool breakPending = false;
bool breaking = false;

// The program's own time: where its pauses have brought it. The steps of a
// tune (a tone change, then a pause) are each counted from where the step
// before was due to end, not from when the program got round to it, so the
// time it takes to wake up and to draw the screen does not pile up over a
// tune of many short steps; the speaker places its tone changes on this
// time. A wait for a key or a frame, or more than ScheduleSlackUs of work of
// the program's own, starts it afresh from the clock.
constexpr int64_t ScheduleSlackUs = 20000;
int64_t scheduleUs = 0;
bool onSchedule = false;
bool tuneStep = false;  // a tone was changed since the last pause

}  // namespace

void PushKeyByte(uint8_t byte) {
    keyQueue.push_back(byte);
    NoteKeyArrival();
}

void SignalBreak() {
    breakPending = true;
    NoteKeyArrival();
}

bool BreakPending() { return breakPending; }

bool KeyQueueEmpty() { return keyQueue.empty(); }

void CheckBreak() {
    if (!breakPending || breaking) return;
    breaking = true;
    keyQueue.clear();
    PutText("^C");
    PutLine();
    SetEndReason("break");
    EndProgram(255);
}

namespace {

// The program paused (a pause, a frame, a fade) since it last took a key.
bool pausedSinceKey = false;

// A key typed ahead is taken only once the screen the program made after
// its last pause is shown, as the PC's screen would have shown it (a menu
// drawn after a fade, say); a burst of keys into a field is drawn as one.
void ShowBeforeTypedAhead() {
    if (!keyQueue.empty() && pausedSinceKey && (DirtyRows != 0 || PaletteDirty)) BackendPresent();
}

}  // namespace

bool KeyWaiting() {
    CheckBreak();
    ShowBeforeTypedAhead();
    if (keyQueue.empty()) {
        BackendPresent();
        ConsoleWait(BackendNowUs(), true);
        CheckBreak();
    }
    return !keyQueue.empty();
}

uint8_t GetKey() {
    CheckBreak();
    ShowBeforeTypedAhead();
    while (keyQueue.empty()) {
        BackendPresent();
        ConsoleWait(-1, true);
        onSchedule = false;
        CheckBreak();
    }
    uint8_t byte = keyQueue.front();
    keyQueue.pop_front();
    pausedSinceKey = false;
    return byte;
}

int64_t ProgramTimeUs() {
    int64_t now = BackendNowUs();
    if (!onSchedule || now < scheduleUs || now - scheduleUs > ScheduleSlackUs) {
        scheduleUs = now;
        onSchedule = true;
    }
    return scheduleUs;
}

void NoteToneStep() { tuneStep = true; }

void Pause(int milliseconds) {
    CheckBreak();
    // A tune's step absorbs the drawing; any other pause lasts its whole
    // length once the screen is shown.
    const bool step = tuneStep;
    tuneStep = false;
    int64_t start = step ? ProgramTimeUs() : 0;
    BackendPresent();
    if (!step) start = BackendNowUs();
    scheduleUs = start + int64_t{milliseconds > 0 ? milliseconds : 0} * 1000;
    onSchedule = true;
    pausedSinceKey = true;
    if (milliseconds > 0) ConsoleWait(scheduleUs, false);
    CheckBreak();
}

void WaitForRetrace() {
    CheckBreak();
    BackendPresent();
    int64_t now = BackendNowUs();
    pausedSinceKey = true;
    ConsoleWait((now / FrameMicroseconds + 1) * FrameMicroseconds, false);
    onSchedule = false;
    CheckBreak();
}

void ResetKeyboard() {
    keyQueue.clear();
    breakPending = false;
    breaking = false;
    onSchedule = false;
    tuneStep = false;
    pausedSinceKey = false;
}
