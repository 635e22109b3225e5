#include "netmail/netmail_clock.h"

#include <chrono>

#include "netmail/netmail_files.h"

namespace {

constexpr int TicksPerSecond = 32;

bool serialGiven = false;
uint32_t lastSerial = 0;
// This process's own offset to the clock, and the process it was drawn for
// (a forked child draws its own).
bool offsetDrawn = false;
long offsetProcess = 0;
uint32_t offset = 0;
uint64_t mixedIn = 0;

uint32_t ClockTicks() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(since).count() * TicksPerSecond / 1000;
    return static_cast<uint32_t>(static_cast<uint64_t>(ticks));
}

// SplitMix64's finaliser: every input bit moves about half the output bits.
uint64_t Mix(uint64_t value) {
    value ^= value >> 30;
    value *= 0xbf58476d1ce4e5b9ULL;
    value ^= value >> 27;
    value *= 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

uint32_t Offset() {
    const long process = NetmailProcessId();
    if (!offsetDrawn || offsetProcess != process) {
        auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
        uint64_t bits = Mix(UnpredictableBits() ^ Mix(mixedIn) ^ Mix(static_cast<uint64_t>(process) << 20 ^
                                                                       static_cast<uint64_t>(now)));
        offset = static_cast<uint32_t>(bits ^ (bits >> 32));
        offsetDrawn = true;
        offsetProcess = process;
        serialGiven = false;
    }
    return offset;
}

}  // namespace

uint64_t SerialMixHash(std::string_view bytes) {
    // FNV-1a, 64 bits.
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (char ch : bytes) {
        hash ^= static_cast<unsigned char>(ch);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

void MixIntoSerials(std::string_view bytes) {
    mixedIn ^= SerialMixHash(bytes);
    // Drawn again with these bytes in it, unless a serial was given already:
    // the serials of one process must keep growing.
    if (!serialGiven) offsetDrawn = false;
}

uint32_t SerialNow() { return ClockTicks() + Offset(); }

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
    return serial;
}

void NoteSerialUsed(uint32_t serial) {
    Offset();
    if (!serialGiven || static_cast<int32_t>(serial - lastSerial) > 0) lastSerial = serial;
    serialGiven = true;
}

void StampLetter(NetmailLetter& letter) {
    MixIntoSerials(letter.FromName);
    MixIntoSerials(letter.Body);
    letter.Serial = NextMessageSerial();
    std::time_t now = std::time(nullptr);
    letter.Written = LocalPacketTime(now);
    letter.UtcOffsetMinutes = UtcOffsetMinutes(now);
}
