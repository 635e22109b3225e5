#include "screens/main_screen.h"

#include <chrono>
#include <ctime>

#include "console/console.h"
#include "screens/main_banner.h"

namespace {

// Hundredths of a second since midnight, local time.
uint32_t TimeOfDayHundredths() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    auto hundredths = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000 / 10;
    return static_cast<uint32_t>(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 100 +
                                 hundredths);
}

// A linear congruential generator; the high bits give an even draw.
uint32_t randomState = 0;

int RandomBelow(int limit) {
    randomState = randomState * 134775813u + 1u;
    return static_cast<int>((static_cast<uint64_t>(randomState) * static_cast<uint32_t>(limit)) >> 32);
}

}  // namespace

int BannerColourForSeed(uint32_t seed) {
    randomState = seed;
    int colour = RandomBelow(15);
    return colour == 0 ? 1 : colour;
}

void DrawMainScreen() {
    ClearScreen();
    SetForeground(BannerColourForSeed(TimeOfDayHundredths()));
    for (const char* line : MainBanner) PutLine(line);
}
