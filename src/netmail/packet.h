// Type-2+ packets: the 58-byte header with the capability word and its
// byte-swapped copy, packed messages, and the closing 00 00. All words are
// little-endian. Zones and points of a message travel in its kludge lines,
// not in the packed message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "netmail/ftn_address.h"

// When a packet or a message was made, as the local clock showed it.
struct PacketTime {
    int Year = 2000;  // four digits
    int Month = 0;    // 0-11
    int Day = 1;      // 1-31
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
};

struct PacketHeader {
    FtnAddress From;
    FtnAddress To;
    PacketTime Made;
    std::string Password;  // at most 8 bytes; empty: none
};

struct PackedMessage {
    FtnAddress From;  // only net and node are in the packed message
    FtnAddress To;
    uint16_t Attribute = 0;
    PacketTime Written;
    std::string ToName;    // at most 35 bytes
    std::string FromName;  // at most 35 bytes
    std::string Subject;   // at most 71 bytes
    std::string Text;      // kludge lines first; lines end in CR; no NUL
};

constexpr uint16_t AttributePrivate = 0x0001;
constexpr size_t PacketHeaderSize = 58;
// vornapp has no product code of its own: the code for one not assigned.
constexpr uint16_t PacketProductCode = 0x00FE;

std::string PacketHeaderBytes(const PacketHeader& header, int revisionMajor, int revisionMinor);
std::string PackedMessageBytes(const PackedMessage& message);
// The end of the packet's messages.
inline std::string_view PacketEndBytes() { return {"\0\0", 2}; }

// "25 Dec 26  16:25:00": the 19 characters of a packed message's date.
std::string MessageDateText(const PacketTime& time);

// Where the closing 00 00 of a packet (a waiting .out, say) stands, so that
// messages can be added in its place. The header must be a type-2 one and
// every message whole; after the closing word only NUL bytes may follow.
// False, with what is wrong, otherwise.
bool FindPacketEnd(std::string_view packet, size_t& end, std::string& why);
