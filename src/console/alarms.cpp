#include "console/alarms.h"

#include <string>

#include "console/backend.h"
#include "console/break_check.h"
#include "console/console.h"

namespace {

struct Alarm {
    int64_t AtUs = -1;
    AlarmRoutine Routine = nullptr;
};

Alarm keyWaitAlarm;
Alarm anyWaitAlarm;
int64_t lastKeyUs = 0;

std::string bottomLine;
int64_t bottomLineEndUs = -1;

int64_t Earlier(int64_t a, int64_t b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return a < b ? a : b;
}

// Calls the alarm if it is due; true when it was.
bool Ring(Alarm& alarm, int64_t now) {
    if (alarm.AtUs < 0 || now < alarm.AtUs || alarm.Routine == nullptr) return false;
    AlarmRoutine routine = alarm.Routine;
    alarm = Alarm{};
    routine(now);
    return true;
}

int64_t BottomLineEndUs() { return bottomLine.empty() ? -1 : bottomLineEndUs; }

// Everything due at `now` done; true when the screen was changed for it.
bool RingDue(int64_t now, bool atKeyWait) {
    bool changed = false;
    if (Ring(anyWaitAlarm, now)) changed = true;
    if (atKeyWait && Ring(keyWaitAlarm, now)) changed = true;
    int64_t lineEnd = BottomLineEndUs();
    if (lineEnd >= 0 && now >= lineEnd) {
        bottomLine.clear();
        DirtyRows |= 1u << (ScreenRows - 1);
        changed = true;
    }
    return changed;
}

}  // namespace

void SetKeyWaitAlarm(int64_t atUs, AlarmRoutine routine) { keyWaitAlarm = {atUs, routine}; }
void SetAnyWaitAlarm(int64_t atUs, AlarmRoutine routine) { anyWaitAlarm = {atUs, routine}; }

void ClearAlarms() {
    keyWaitAlarm = Alarm{};
    anyWaitAlarm = Alarm{};
    bottomLine.clear();
    lastKeyUs = BackendNowUs();
}

int64_t LastKeyArrivalUs() { return lastKeyUs; }
void NoteKeyArrival() { lastKeyUs = BackendNowUs(); }

void ShowBottomLine(std::string_view text, int64_t untilUs) {
    bottomLine.assign(text.substr(0, ScreenColumns));
    bottomLineEndUs = untilUs;
    DirtyRows |= 1u << (ScreenRows - 1);
}

std::string_view BottomLineText() { return bottomLine; }

void ConsoleWait(int64_t deadlineUs, bool stopOnKey) {
    for (;;) {
        int64_t now = BackendNowUs();
        if (RingDue(now, stopOnKey)) BackendPresent();
        // The device sleeps until the first of the deadline and whatever
        // is to be done here; a key-wait alarm does not shorten other waits.
        int64_t until = Earlier(deadlineUs, anyWaitAlarm.AtUs);
        if (stopOnKey) until = Earlier(until, keyWaitAlarm.AtUs);
        until = Earlier(until, BottomLineEndUs());
        BackendWait(until, stopOnKey);
        if ((stopOnKey && !KeyQueueEmpty()) || BreakPending()) return;
        now = BackendNowUs();
        if (deadlineUs >= 0 && now >= deadlineUs) {
            if (RingDue(now, stopOnKey)) BackendPresent();
            return;
        }
        if (until < 0) return;  // woken with nothing to wait for (a Ctrl-Break)
    }
}
