// A netmail folder's stored message (a *.MSG file): the 190-byte header of
// names, subject, date, addresses and attribute, then the text up to its
// NUL. Every field is read within its own bytes; what a tosser left after a
// field's NUL is not part of it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "netmail/ftn_address.h"

constexpr size_t StoredMessageHeaderSize = 190;
// A node number request is a letter of a few kilobytes: a stored message
// beyond this is not one and is not read.
constexpr size_t MostStoredMessageBytes = 256u << 10;

struct StoredMessage {
    std::string FromName;  // at most 35 bytes, control bytes dropped
    std::string ToName;
    std::string Subject;   // at most 71 bytes
    std::string Date;      // "04 Jan 27  09:15:00" as written
    FtnAddress From;       // zones from the header, or from INTL
    FtnAddress To;
    uint16_t Attribute = 0;
    std::string MsgId;     // the MSGID kludge's text ("77:3640/9999 6e1f2a3b"), or empty
    std::string Text;      // kludge lines removed; lines ended by CR
};

// False, with why, for bytes that cannot be a stored message (too short,
// too long).
bool ReadStoredMessage(std::string_view bytes, StoredMessage& message, std::string& why);

// A message's text as its lines, each ended by CR: kludge lines (01) left
// out and given to `kludge` without their 01, NUL bytes dropped, a LF after
// a CR no part of the next line.
std::string MessageBodyText(std::string_view text, const std::function<void(std::string_view)>& kludge = {});

// The header's date ("04 Jan 27  09:15:00", or SEAdog's "Mon  4 Jan 27 09:15")
// as "2027-01-04 09:15"; empty when it is neither.
std::string SortableMessageDate(std::string_view date);
