// The time a netmail is written at, and its MSGID serial.
#pragma once

#include <cstdint>
#include <ctime>
#include <string_view>

#include "netmail/message.h"

// The local time and its offset from UTC for a moment.
PacketTime LocalPacketTime(std::time_t when);
int UtcOffsetMinutes(std::time_t when);

// The serial for a MSGID: the time in 32nds of a second (which comes round
// again only after four years) plus a 32-bit offset of this process's own,
// and past every serial this process gave before. Every applicant sends
// from the same temporary address, so the clock alone would give two
// applicants who save in the same 1/32 s the same MSGID; the offset is
// drawn once a process from the system's random source (getrandom), mixed
// with a hash of the first application it stamps, its process number and
// the clock's nanoseconds. Two processes' serials then meet only by a
// chance of 1 in 2^32 for a pair of messages, and one process's serials
// never meet (they grow with the clock, and by one past the last given).
uint32_t NextMessageSerial();
// The serial a message made now would get, without giving it.
uint32_t SerialNow();
// Bytes of this process's own (the application) mixed into the offset
// before the first serial is given.
void MixIntoSerials(std::string_view bytes);
uint64_t SerialMixHash(std::string_view bytes);

// A serial taken by other means (the next one past a packet name in use):
// never given again.
void NoteSerialUsed(uint32_t serial);

// Serial, date and time zone of the letter set from the clock.
void StampLetter(NetmailLetter& letter);
