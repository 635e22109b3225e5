/*
 * Reads netmail out of a JAM base's header and text files, both passed in as bytes already in
 * memory. ReadJamBase walks the header file from byte 1024, where each message header gives the
 * length of its subfields and so the place of the next header. Subfields fill the names,
 * addresses, subject and MSGID, and an offset and length pick the body out of the text file. A bad
 * text reference costs one message, but a broken header ends the walk, because nothing after it
 * can be found.
 */
#include "hub/jam_base.h"

#include <cstdio>
#include <ctime>

namespace {

constexpr size_t BaseHeaderSize = 1024;
constexpr size_t MessageHeaderSize = 76;
constexpr uint32_t Deleted = 0x80000000u;

enum Subfield : uint16_t { OriginAddress = 0, DestinationAddress = 1, Sender = 2, Receiver = 3, MsgId = 4, Subject = 6 };

// Lowest byte first: 78 56 34 12 reads as 0x12345678. The caller must have checked that four bytes
// are there, as the index is not checked. Going through unsigned char keeps bytes above 127 from
// spreading their sign bit.
uint32_t Long(std::string_view bytes, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

uint16_t Word(std::string_view bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                 static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8);
}

// The length is given because the signature's fourth byte is a zero, at which a plain C string
// would end.
bool Signed(std::string_view bytes, size_t at) { return bytes.substr(at, 4) == std::string_view("JAM\0", 4); }

// Bytes below 32 and DEL dropped, at most `most` kept.
std::string Clean(std::string_view text, size_t most) {
    std::string kept;
    for (char ch : text) {
        auto byte = static_cast<unsigned char>(ch);
        // The limit counts kept bytes, so dropped ones do not use up room.
        if (byte >= 32 && byte != 127 && kept.size() < most) kept += ch;
    }
    return kept;
}

// "77:3640/9999", "77:3640/9999.0", "77:3640/9999@vornnet": the node.
void ReadAddress(std::string_view text, FtnAddress& address) {
    // A mark that is not found gives npos, and substr then keeps the whole text. Text that does
    // not parse leaves `address` as it was.
    text = text.substr(0, text.find('@'));
    text = text.substr(0, text.find('.'));
    FtnAddress read;
    if (ParseFtnAddress(text, read)) address = read;
}

// JAM's dates are the local time counted as seconds since 1970.
std::string JamDate(uint32_t seconds) {
    // The seconds already hold local time, so gmtime is right: localtime would shift them by the
    // zone a second time. The two variants take their arguments in opposite order and report
    // failure differently.
    std::time_t when = static_cast<std::time_t>(seconds);
    std::tm parts {};
#ifdef _WIN32
    if (gmtime_s(&parts, &when) != 0) return {};
#else
    if (gmtime_r(&when, &parts) == nullptr) return {};
#endif
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min);
    return text;
}

}  // namespace

bool ReadJamBase(std::string_view headers, std::string_view texts, std::vector<JamMessage>& messages,
                 std::vector<std::string>& skipped, std::string& why) {
    // `messages` starts afresh, while `skipped` is added to, so lines the caller already has there
    // stay.
    messages.clear();
    if (headers.size() < BaseHeaderSize || !Signed(headers, 0)) {
        why = "not a JAM base's header file (no JAM signature and 1024-byte header)";
        return false;
    }
    size_t at = BaseHeaderSize;
    while (at < headers.size()) {
        // With 76 bytes present, the fixed fields read below, the last ending at byte 68, lie
        // inside the file.
        if (headers.size() - at < MessageHeaderSize || !Signed(headers, at)) {
            skipped.push_back("the JAM header file breaks off at byte " + std::to_string(at));
            break;
        }
        const uint32_t subfieldBytes = Long(headers, at + 8);
        const size_t subfields = at + MessageHeaderSize;
        // Compared with the bytes that remain, not by adding to `at`, since a sum with a huge
        // length could wrap and pass.
        if (subfieldBytes > headers.size() - subfields) {
            skipped.push_back("the JAM header at byte " + std::to_string(at) + " runs past the file's end");
            break;
        }
        const size_t next = subfields + subfieldBytes;
        const uint32_t attribute = Long(headers, at + 0x34);
        JamMessage read;
        read.Number = Long(headers, at + 0x30);
        read.Date = JamDate(Long(headers, at + 0x24));
        StoredMessage& message = read.Message;
        for (size_t field = subfields; field + 8 <= next;) {
            const uint16_t id = Word(headers, field);
            const uint32_t length = Long(headers, field + 4);
            // A subfield that claims more than its header holds ends this message's subfields; the
            // message keeps what was read before it. A length of 0 is fine and moves on by 8.
            if (length > next - field - 8) break;
            std::string_view data = headers.substr(field + 8, length);
            switch (id) {
                case OriginAddress: ReadAddress(data, message.From); break;
                case DestinationAddress: ReadAddress(data, message.To); break;
                case Sender: message.FromName = Clean(data, 35); break;
                case Receiver: message.ToName = Clean(data, 35); break;
                case Subject: message.Subject = Clean(data, 71); break;
                case MsgId: message.MsgId = Clean(data, 80); break;
                default: break;
            }
            field += 8 + length;
        }
        const uint32_t offset = Long(headers, at + 0x3C);
        const uint32_t length = Long(headers, at + 0x40);
        // The same comparison by subtraction: the first test makes sure that the second cannot go
        // below zero.
        if (offset > texts.size() || length > texts.size() - offset) {
            skipped.push_back("JAM message " + std::to_string(read.Number) + ": its text is not in the text file");
        } else if ((attribute & Deleted) == 0) {
            message.Text = MessageBodyText(texts.substr(offset, length));
            messages.push_back(read);
        }
        // Lies at least 76 bytes further on, so the walk comes to an end even for headers without
        // subfields.
        at = next;
    }
    return true;
}
