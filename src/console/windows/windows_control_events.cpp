// The control handler and what it notes, shared by the Windows console and
// the ANSI-BBS link's transport.
#include "console/windows/windows_control_events.h"

#include <atomic>

namespace {

std::atomic<bool> breakArrived{false};
std::atomic<bool> hangupArrived{false};
HANDLE wakeEvent = nullptr;
// Set once the program has ended on a hang-up (or is about to): the
// handler's thread may return and let the system end the process.
HANDLE endedEvent = nullptr;
bool handlerInstalled = false;

// How long the handler holds a closing window open for the program to end
// by itself; the system allows about five seconds.
constexpr DWORD HangupGraceMs = 3000;

BOOL WINAPI OnControl(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        breakArrived = true;
        SetEvent(wakeEvent);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        hangupArrived = true;
        SetEvent(wakeEvent);
        // The process ends when this returns: give the program time to end
        // with its own status first.
        WaitForSingleObject(endedEvent, HangupGraceMs);
        ExitProcess(ControlHangupStatus);
    default:
        return FALSE;
    }
}

}  // namespace

void InstallControlHandler() {
    if (wakeEvent == nullptr) wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (endedEvent == nullptr) endedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!handlerInstalled) handlerInstalled = SetConsoleCtrlHandler(OnControl, TRUE) != 0;
}

void RemoveControlHandler() {
    if (handlerInstalled) SetConsoleCtrlHandler(OnControl, FALSE);
    handlerInstalled = false;
}

HANDLE ControlWakeEvent() { return wakeEvent; }

bool TakeControlBreak() { return breakArrived.exchange(false); }

bool ControlHangupArrived() { return hangupArrived.load(); }

void SignalEnded() {
    if (endedEvent != nullptr) SetEvent(endedEvent);
}
