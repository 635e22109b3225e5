// The clock, the wait and the keyboard. The wait sleeps on the console's
// input and on an event the control handler sets, so it costs nothing
// between events. Control events arrive on a thread of the system's: the
// handler only notes them and wakes the wait, which acts on them.
#include <atomic>

#include "console/console.h"
#include "console/windows/windows_console.h"
#include "console/windows/windows_key_map.h"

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
        ExitProcess(129);
    default:
        return FALSE;
    }
}

// Reads every event waiting in the console's input; true when a Ctrl-Break
// was passed on. False in `alive` when the input is gone.
bool ReadInput(bool& alive) {
    alive = true;
    for (;;) {
        DWORD waiting = 0;
        if (!GetNumberOfConsoleInputEvents(ConsoleIn, &waiting)) {
            alive = false;
            return false;
        }
        if (waiting == 0) return false;
        INPUT_RECORD records[64];
        DWORD got = 0;
        if (!ReadConsoleInputW(ConsoleIn, records, waiting < 64 ? waiting : 64, &got)) {
            alive = false;
            return false;
        }
        for (DWORD i = 0; i < got; ++i) {
            if (records[i].EventType != KEY_EVENT) continue;
            const KEY_EVENT_RECORD& record = records[i].Event.KeyEvent;
            ConsoleKeyEvent key{record.bKeyDown != 0, record.wVirtualKeyCode, record.wVirtualScanCode,
                                static_cast<char16_t>(record.uChar.UnicodeChar), record.dwControlKeyState};
            KeyBytes bytes = TranslateConsoleKey(key);
            if (bytes.Action == KeyAction::Break) {
                SignalBreak();
                return true;
            }
            if (bytes.Action != KeyAction::Bytes) continue;
            int repeat = key.Down && record.wRepeatCount > 1 ? record.wRepeatCount : 1;
            for (int n = 0; n < repeat; ++n)
                for (int b = 0; b < bytes.Count; ++b) PushKeyByte(bytes.Bytes[b]);
        }
    }
}

}  // namespace

void InstallControlHandler() {
    if (wakeEvent == nullptr) wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (endedEvent == nullptr) endedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    handlerInstalled = SetConsoleCtrlHandler(OnControl, TRUE) != 0;
}

void RemoveControlHandler() {
    if (handlerInstalled) SetConsoleCtrlHandler(OnControl, FALSE);
    handlerInstalled = false;
}

HANDLE WakeEvent() { return wakeEvent; }

bool TakeBreak() {
    if (!breakArrived.exchange(false)) return false;
    SignalBreak();
    return true;
}

bool HangupArrived() { return hangupArrived.load(); }

void SignalEnded() {
    if (endedEvent != nullptr) SetEvent(endedEvent);
}

void WindowsWait(int64_t deadlineUs, bool stopOnKey) {
    if (!ConsoleUp) return;
    for (;;) {
        if (HangupArrived()) EndOnHangup();
        if (TakeBreak()) return;
        bool alive = true;
        if (ReadInput(alive)) return;
        if (!alive) EndOnHangup();
        if (stopOnKey && !KeyQueueEmpty()) return;
        int64_t now = WindowsNowUs();
        if (deadlineUs >= 0 && now >= deadlineUs) return;
        // Rounded up: a wait never ends just before its deadline only to
        // wait again for nothing.
        DWORD timeout = deadlineUs < 0 ? INFINITE : static_cast<DWORD>((deadlineUs - now + 999) / 1000);
        HANDLE handles[2] = {ConsoleIn, wakeEvent};
        DWORD count = wakeEvent != nullptr ? 2 : 1;
        if (WaitForMultipleObjects(count, handles, FALSE, timeout) == WAIT_FAILED) EndOnHangup();
    }
}
