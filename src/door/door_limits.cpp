#include "door/door_limits.h"

#include <string>

#include "console/alarms.h"
#include "console/backend.h"
#include "console/console.h"

const char* const DoorOneMinuteNotice = "You have one minute left in this door.";
const char* const DoorTimeUpNotice = "Your time is up: the door has closed. Goodbye!";

namespace {

// How long the one-minute notice stays on the bottom row.
constexpr int64_t WarningShownUs = 15000000;

DoorLimits limits;
int64_t endUs = -1;  // the caller's time runs out

std::string MinutesText(long minutes) {
    return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
}

[[noreturn]] void EndWithNotice(const std::string& text, const char* why) {
    SetEndReason(why);
    ShowBottomLine(text, -1);
    EndProgram(0);
}

int64_t IdleEndUs() { return LastKeyArrivalUs() + limits.IdleMinutes * limits.MinuteUs; }

void ArmKeyWaitAlarm();

// At a key wait: the time is up, or no key came for the idle limit (a key
// since the alarm was set moves the idle limit on).
void AtKeyWait(int64_t nowUs) {
    if (endUs >= 0 && nowUs >= endUs) EndWithNotice(DoorTimeUpNotice, "time up");
    if (limits.IdleMinutes > 0 && nowUs >= IdleEndUs())
        EndWithNotice("No key was pressed for " + MinutesText(limits.IdleMinutes) + ": the door has closed.",
                      "idle");
    ArmKeyWaitAlarm();
}

void ArmKeyWaitAlarm() {
    int64_t at = endUs;
    if (limits.IdleMinutes > 0) {
        int64_t idle = IdleEndUs();
        at = at < 0 || idle < at ? idle : at;
    }
    SetKeyWaitAlarm(at, AtKeyWait);
}

void OneMinuteLeft(int64_t nowUs) {
    if (nowUs < endUs) ShowBottomLine(DoorOneMinuteNotice, nowUs + WarningShownUs);
}

}  // namespace

void SetDoorLimits(const DoorLimits& settings) { limits = settings; }

void StartDoorLimits() {
    int64_t startUs = BackendNowUs();
    endUs = -1;
    // No time left: the caller is told at once, and nothing else is drawn.
    if (limits.MinutesLeft == 0) EndWithNotice(DoorTimeUpNotice, "time up");
    if (limits.MinutesLeft > 0) {
        endUs = startUs + limits.MinutesLeft * limits.MinuteUs;
        SetAnyWaitAlarm(endUs - limits.MinuteUs, OneMinuteLeft);
    }
    ArmKeyWaitAlarm();
}
