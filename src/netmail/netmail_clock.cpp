#include "netmail/netmail_clock.h"

#include <chrono>

#include "netmail/netmail_files.h"

namespace {

constexpr int TicksPerSecond = 32;

bool serialGiven = false;
uint32_t lastSerial = 0;

uint32_t SerialNow() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(since).count() * TicksPerSecond / 1000;
    return static_cast<uint32_t>(static_cast<uint64_t>(ticks));
}

}  // namespace

PacketTime LocalPacketTime(std::time_t when) {
    PacketTime time;
    if (const std::tm* local = std::localtime(&when)) {
        time.Year = local->tm_year + 1900;
        time.Month = local->tm_mon;
        time.Day = local->tm_mday;
        time.Hour = local->tm_hour;
        time.Minute = local->tm_min;
        time.Second = local->tm_sec > 59 ? 59 : local->tm_sec;
    }
    return time;
}

int UtcOffsetMinutes(std::time_t when) {
    const std::tm* found = std::localtime(&when);
    if (found == nullptr) return 0;
    std::tm local = *found;
    found = std::gmtime(&when);
    if (found == nullptr) return 0;
    std::tm utc = *found;
    int days = local.tm_yday - utc.tm_yday;
    if (local.tm_year != utc.tm_year) days = local.tm_year > utc.tm_year ? 1 : -1;
    return days * 24 * 60 + (local.tm_hour - utc.tm_hour) * 60 + (local.tm_min - utc.tm_min);
}

uint32_t NextMessageSerial() {
    uint32_t serial = SerialNow();
    // Past the last one, also when the clock has gone back.
    if (serialGiven && static_cast<int32_t>(serial - lastSerial) <= 0) serial = lastSerial + 1;
    serialGiven = true;
    lastSerial = serial;
    for (int waits = 0; waits < 4 && static_cast<int32_t>(SerialNow() - serial) <= 0; ++waits)
        PauseMilliseconds(1000 / TicksPerSecond);
    return serial;
}

void NoteSerialUsed(uint32_t serial) {
    if (!serialGiven || static_cast<int32_t>(serial - lastSerial) > 0) lastSerial = serial;
    serialGiven = true;
}

void StampLetter(NetmailLetter& letter) {
    letter.Serial = NextMessageSerial();
    std::time_t now = std::time(nullptr);
    letter.Written = LocalPacketTime(now);
    letter.UtcOffsetMinutes = UtcOffsetMinutes(now);
}
