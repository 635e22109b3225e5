// What the console needs of the device it runs on. There are two: the real
// terminal and the headless one the tests use; the program links one of them.
#pragma once

#include <cstdint>

// Brings the device up; called once by StartConsole.
void BackendStart();
// Makes the device show VideoMemory, the cursor and the palette as they are.
void BackendPresent();
// Microseconds on the device's clock.
int64_t BackendNowUs();
// Waits until deadlineUs (a negative deadline waits for ever), passing every
// key that arrives meanwhile to PushKeyByte. With stopOnKey it returns as
// soon as the key queue holds something. Never spins.
void BackendWait(int64_t deadlineUs, bool stopOnKey);
// Starts or retunes the speaker at hz, or silences it for 0.
void BackendTone(int hz);
// Silences the speaker, restores the device and ends the process.
[[noreturn]] void BackendExit(int status);
