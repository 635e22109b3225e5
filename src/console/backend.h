// What the console needs of the device it shows itself on. Each device (the
// terminal, the ANSI-BBS link, the headless one of the tests) fills in one
// table of these routines; the program picks one before StartConsole.
#pragma once

#include <cstdint>

struct ConsoleBackend {
    // Brings the device up; called once by StartConsole.
    void (*Start)();
    // Makes the device show VideoMemory, the cursor and the palette as they are.
    void (*Present)();
    // Microseconds on the device's clock.
    int64_t (*NowUs)();
    // Waits until deadlineUs (a negative deadline waits for ever), passing
    // every key that arrives meanwhile to PushKeyByte. With stopOnKey it
    // returns as soon as the key queue holds something. Never spins.
    void (*Wait)(int64_t deadlineUs, bool stopOnKey);
    // Starts or retunes the speaker at hz, or silences it for 0.
    void (*Tone)(int hz);
    // Silences the speaker, restores the device and ends the process; it
    // must not return.
    void (*Exit)(int status);
};

// The device the console runs on from now on.
void UseBackend(const ConsoleBackend& backend);
const ConsoleBackend* CurrentBackend();

// The console's calls into the device chosen.
void BackendStart();
void BackendPresent();
int64_t BackendNowUs();
void BackendWait(int64_t deadlineUs, bool stopOnKey);
void BackendTone(int hz);
[[noreturn]] void BackendExit(int status);
