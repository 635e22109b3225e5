#include "netmail/packet.h"

#include <cstdio>

namespace {

constexpr uint16_t PacketType = 2;
constexpr uint16_t MessageType = 2;
// Only type 2+ is claimed.
constexpr uint16_t CapabilityWord = 0x0001;
// Type, four addresses, attribute, cost, the date: all before the names.
constexpr size_t MessageFixedSize = 14 + 20;

void PutWord(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void PutText(std::string& out, std::string_view text, size_t most) {
    std::string_view kept = text.substr(0, most);
    // A NUL would end the field early and shift what follows.
    for (char ch : kept)
        if (ch != '\0') out += ch;
    out += '\0';
}

unsigned WordAt(std::string_view bytes, size_t at) {
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

}  // namespace

std::string PacketHeaderBytes(const PacketHeader& header, int revisionMajor, int revisionMinor) {
    std::string out;
    out.reserve(PacketHeaderSize);
    PutWord(out, header.From.Node);
    PutWord(out, header.To.Node);
    PutWord(out, static_cast<unsigned>(header.Made.Year));
    PutWord(out, static_cast<unsigned>(header.Made.Month));
    PutWord(out, static_cast<unsigned>(header.Made.Day));
    PutWord(out, static_cast<unsigned>(header.Made.Hour));
    PutWord(out, static_cast<unsigned>(header.Made.Minute));
    PutWord(out, static_cast<unsigned>(header.Made.Second));
    PutWord(out, 0);  // baud
    PutWord(out, PacketType);
    PutWord(out, header.From.Net);
    PutWord(out, header.To.Net);
    out += static_cast<char>(PacketProductCode & 0xFF);
    out += static_cast<char>(revisionMajor & 0xFF);
    std::string password = header.Password.substr(0, 8);
    password.resize(8, '\0');
    out += password;
    PutWord(out, header.From.Zone);
    PutWord(out, header.To.Zone);
    PutWord(out, 0);  // auxNet: not a point
    // The capability word's copy, byte-swapped.
    out += static_cast<char>((CapabilityWord >> 8) & 0xFF);
    out += static_cast<char>(CapabilityWord & 0xFF);
    out += static_cast<char>((PacketProductCode >> 8) & 0xFF);
    out += static_cast<char>(revisionMinor & 0xFF);
    PutWord(out, CapabilityWord);
    PutWord(out, header.From.Zone);
    PutWord(out, header.To.Zone);
    PutWord(out, 0);  // origPoint
    PutWord(out, 0);  // destPoint
    out.append(4, '\0');  // product data
    return out;
}

std::string MessageDateText(const PacketTime& time) {
    static const char* const Months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int month = time.Month >= 0 && time.Month < 12 ? time.Month : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02d %s %02d  %02d:%02d:%02d", time.Day % 100, Months[month],
                  time.Year % 100, time.Hour % 100, time.Minute % 100, time.Second % 100);
    return text;
}

std::string PackedMessageBytes(const PackedMessage& message) {
    std::string out;
    out.reserve(MessageFixedSize + message.ToName.size() + message.FromName.size() + message.Subject.size() +
                message.Text.size() + 4);
    PutWord(out, MessageType);
    PutWord(out, message.From.Node);
    PutWord(out, message.To.Node);
    PutWord(out, message.From.Net);
    PutWord(out, message.To.Net);
    PutWord(out, message.Attribute);
    PutWord(out, 0);  // cost
    std::string date = MessageDateText(message.Written);
    date.resize(20, '\0');
    out += date;
    PutText(out, message.ToName, 35);
    PutText(out, message.FromName, 35);
    PutText(out, message.Subject, 71);
    PutText(out, message.Text, message.Text.size());
    return out;
}

bool FindPacketEnd(std::string_view packet, size_t& end, std::string& why) {
    if (packet.size() < PacketHeaderSize + 2) {
        why = "it is too short for a packet (" + std::to_string(packet.size()) + " bytes)";
        return false;
    }
    if (WordAt(packet, 0x12) != PacketType) {
        why = "it is not a type-2 packet (type " + std::to_string(WordAt(packet, 0x12)) + ")";
        return false;
    }
    size_t at = PacketHeaderSize;
    int messages = 0;
    for (;;) {
        if (at + 2 > packet.size()) {
            why = "it ends inside message " + std::to_string(messages + 1) + " (no closing 00 00)";
            return false;
        }
        unsigned type = WordAt(packet, at);
        if (type == 0) break;
        if (type != MessageType) {
            why = "message " + std::to_string(messages + 1) + " is of type " + std::to_string(type) + ", not 2";
            return false;
        }
        at += MessageFixedSize;
        // To, from, subject and text, each ended by a NUL.
        for (int field = 0; field < 4 && at <= packet.size(); ++field) {
            size_t nul = packet.find('\0', at);
            at = nul == std::string_view::npos ? packet.size() + 1 : nul + 1;
        }
        if (at > packet.size()) {
            why = "it ends inside message " + std::to_string(messages + 1);
            return false;
        }
        ++messages;
    }
    if (packet.find_first_not_of('\0', at + 2) != std::string_view::npos) {
        why = "bytes other than NUL follow its end";
        return false;
    }
    end = at;
    return true;
}
