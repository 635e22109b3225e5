// The clock, the wait and the keyboard. The wait sleeps on the console's
// input and on an event the control handler sets, so it costs nothing
// between events. Control events arrive on a thread of the system's: the
// handler only notes them and wakes the wait, which acts on them.
#include "console/console.h"
#include "console/windows/windows_console.h"
#include "console/windows/windows_control_events.h"
#include "console/windows/windows_key_map.h"

namespace {

// Passes a Ctrl-Break on to the console; true when there was one.
bool TakeBreak() {
    if (!TakeControlBreak()) return false;
    SignalBreak();
    return true;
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

void WindowsWait(int64_t deadlineUs, bool stopOnKey) {
    if (!ConsoleUp) return;
    for (;;) {
        if (ControlHangupArrived()) EndOnHangup();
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
        HANDLE handles[2] = {ConsoleIn, ControlWakeEvent()};
        DWORD count = handles[1] != nullptr ? 2 : 1;
        if (WaitForMultipleObjects(count, handles, FALSE, timeout) == WAIT_FAILED) EndOnHangup();
    }
}
