// A JAM message base (JAM-001), as crashmail's JAM areas keep the hub's
// netmail: <base>.jhr holds a 1024-byte header, then one message header
// after another (76 bytes, then its subfields: sender, receiver, subject,
// addresses, MSGID ...), and <base>.jdt the texts they point into. Read
// only; every length and offset is checked against the file it is in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hub/stored_message.h"

// A base's message files beyond this are not read.
constexpr size_t MostJamFileBytes = 64u << 20;

struct JamMessage {
    uint32_t Number = 0;
    std::string Date;  // the written date, "2027-01-04 09:27"
    StoredMessage Message;
};

// The messages not marked deleted, in the order of the header file. False
// with why when the header file is not a JAM base's; a header that breaks
// off ends the reading, with a line in `skipped`.
bool ReadJamBase(std::string_view headers, std::string_view texts, std::vector<JamMessage>& messages,
                 std::vector<std::string>& skipped, std::string& why);
