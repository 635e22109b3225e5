// Windows error codes as the error numbers the program reports: the numbers
// the same failure has on Linux, so that "Runtime error NNN" and the exit
// status mean one thing on both systems.
#pragma once

#include <cstdint>

// The Linux error number for a Windows error code (GetLastError()).
// fileIsDirectory: the name turned out to be a directory, which Windows
// reports as a denied access.
int ErrorNumberOfWindowsError(uint32_t windowsError, bool fileIsDirectory = false);
