// Microseconds on the performance counter (Windows' monotonic clock).
#pragma once

#include <cstdint>

int64_t WindowsNowUs();
