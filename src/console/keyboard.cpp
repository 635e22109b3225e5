// The key queue, the waits and Ctrl-Break.
#include <deque>

#include "console/backend.h"
#include "console/break_check.h"
#include "console/console.h"

namespace {

std::deque<uint8_t> keyQueue;
bool breakPending = false;
bool breaking = false;

}  // namespace

void PushKeyByte(uint8_t byte) { keyQueue.push_back(byte); }

void SignalBreak() { breakPending = true; }

bool KeyQueueEmpty() { return keyQueue.empty(); }

void CheckBreak() {
    if (!breakPending || breaking) return;
    breaking = true;
    keyQueue.clear();
    PutText("^C");
    PutLine();
    EndProgram(255);
}

bool KeyWaiting() {
    CheckBreak();
    if (keyQueue.empty()) {
        BackendPresent();
        BackendWait(BackendNowUs(), true);
        CheckBreak();
    }
    return !keyQueue.empty();
}

uint8_t GetKey() {
    CheckBreak();
    while (keyQueue.empty()) {
        BackendPresent();
        BackendWait(-1, true);
        CheckBreak();
    }
    uint8_t byte = keyQueue.front();
    keyQueue.pop_front();
    return byte;
}

void Pause(int milliseconds) {
    CheckBreak();
    BackendPresent();
    if (milliseconds > 0) BackendWait(BackendNowUs() + int64_t{milliseconds} * 1000, false);
    CheckBreak();
}

void WaitForRetrace() {
    CheckBreak();
    BackendPresent();
    int64_t now = BackendNowUs();
    BackendWait((now / FrameMicroseconds + 1) * FrameMicroseconds, false);
    CheckBreak();
}

void ResetKeyboard() {
    keyQueue.clear();
    breakPending = false;
    breaking = false;
}
