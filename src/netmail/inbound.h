// A tosser's inbound: a packet dropped there is tossed at its next run.
// It is written under a temporary name and given its own, eight hex digits
// and .pkt (the names a tosser takes), only when whole, by a rename that
// never replaces a packet already there (see RenameIfFree). It is made
// from mode 0600 (0660 in a set-group-ID folder), through the umask: it
// holds the caller's birth date, address and phone numbers.
#pragma once

#include <string>

#include "netmail/message.h"

// Stamps the letter (serial, date) and drops it in `inbound` as a packet
// from and to the letter's addresses; `packetName` is the name it got.
bool DropInInbound(const std::string& inbound, NetmailLetter& letter, std::string& packetName, std::string& why);
