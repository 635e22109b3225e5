// Microseconds on CLOCK_MONOTONIC: the clock of the terminal console and of
// the ANSI-BBS link on POSIX.
#pragma once

#include <cstdint>

int64_t MonotonicNowUs();
