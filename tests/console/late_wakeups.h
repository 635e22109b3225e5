// How late a wake-up of the system comes in the tests that make it late: up
// to 0.9 ms, different at every wait and the same on every run.
#pragma once

#include <cstdint>

inline int64_t WakeUpLateUs(int wait) {
    uint32_t x = static_cast<uint32_t>(wait) * 2246822519u + 374761393u;
    x ^= x >> 15;
    x *= 2654435761u;
    x ^= x >> 13;
    return static_cast<int64_t>(x % 900u);
}
