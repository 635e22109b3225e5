// The time a netmail is written at, and its MSGID serial.
#pragma once

#include <cstdint>
#include <ctime>

#include "netmail/message.h"

// The local time and its offset from UTC for a moment.
PacketTime LocalPacketTime(std::time_t when);
int UtcOffsetMinutes(std::time_t when);

// The serial for a MSGID: the time in 32nds of a second (which comes round
// again only after four years), and past every serial this process gave
// before. It returns once the clock has passed it, so that whoever asks
// next on this machine (this process or another that waits for the same
// lock) gets a later one: two messages made in one second still differ.
uint32_t NextMessageSerial();

// A serial taken by other means (the next one past a packet name in use):
// never given again.
void NoteSerialUsed(uint32_t serial);

// Serial, date and time zone of the letter set from the clock.
void StampLetter(NetmailLetter& letter);
