// A netmail message as this program writes it: the kludge lines (INTL,
// MSGID, PID, TZUTC, CHRS) and a code page 437 body with CR line ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "netmail/ftn_address.h"
#include "netmail/packet.h"

// What a prospective node's request to the hub is called, and the node
// number he sends from on the hub's net until he has his own.
inline constexpr const char* NodeRequestSubject = "Vorn Net node number request";
constexpr uint16_t TemporaryNode = 9999;

struct NetmailLetter {
    FtnAddress From;
    FtnAddress To;
    std::string FromName;
    std::string ToName;
    std::string Subject;
    std::string Body;  // lines ended by CR, as NetmailBody makes them
    std::string ReplyTo;  // the MSGID answered, for REPLY (empty: none)
    uint32_t Serial = 0;
    std::string Program;  // "vornapp 1.0.0", for PID
    int UtcOffsetMinutes = 0;
    PacketTime Written;
};

// The MSGID line's serial as eight lower-case hex digits.
std::string SerialText(uint32_t serial);
// "-0500", "0000", "0530": the TZUTC offset, four digits, no plus.
std::string TzutcText(int utcOffsetMinutes);
// A text file's bytes as a message body: CR LF and a lone LF become CR,
// NUL and the kludge mark (01) are dropped, and the last line gets its CR.
std::string NetmailBody(std::string_view fileBytes);
// A name for a header field: bytes below 32 and DEL dropped, blanks
// trimmed, cut to the field's length; `fallback` when nothing is left.
std::string HeaderName(std::string_view name, size_t most, std::string_view fallback);

// The kludge lines (REPLY after MSGID when the letter answers one), then
// the body.
std::string NetmailText(const NetmailLetter& letter);
// The letter as a packed message, attribute Private.
PackedMessage NetmailMessage(const NetmailLetter& letter);
// The bytes of a new packet's header for the letter alone: from its sender
// to its addressee, made when it was written, without a password.
std::string NetmailPacketHeader(const NetmailLetter& letter);
