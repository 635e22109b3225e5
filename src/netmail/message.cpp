#include "netmail/message.h"

#include <cstdio>

#include "netmail/program_id.h"

namespace {

constexpr char Kludge = '\x01';

void PutKludge(std::string& text, std::string_view line) {
    text += Kludge;
    text += line;
    text += '\r';
}

}  // namespace

std::string SerialText(uint32_t serial) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(serial));
    return text;
}

std::string TzutcText(int utcOffsetMinutes) {
    int minutes = utcOffsetMinutes < 0 ? -utcOffsetMinutes : utcOffsetMinutes;
    char text[16];
    std::snprintf(text, sizeof text, "%s%02d%02d", utcOffsetMinutes < 0 ? "-" : "", (minutes / 60) % 100, minutes % 60);
    return text;
}

std::string NetmailBody(std::string_view fileBytes) {
    std::string body;
    body.reserve(fileBytes.size() + 1);
    bool lineStart = true;
    for (size_t i = 0; i < fileBytes.size(); ++i) {
        char ch = fileBytes[i];
        if (ch == '\r' && i + 1 < fileBytes.size() && fileBytes[i + 1] == '\n') continue;
        if (ch == '\n') ch = '\r';
        if (ch == '\0' || (ch == Kludge && lineStart)) continue;
        body += ch;
        lineStart = ch == '\r';
    }
    if (!body.empty() && body.back() != '\r') body += '\r';
    return body;
}

std::string HeaderName(std::string_view name, size_t most, std::string_view fallback) {
    std::string kept;
    for (char ch : name) {
        auto byte = static_cast<unsigned char>(ch);
        if (byte >= 32 && byte != 127) kept += ch;
    }
    size_t first = kept.find_first_not_of(' ');
    if (first == std::string::npos) return std::string(fallback.substr(0, most));
    kept = kept.substr(first, most);
    kept.erase(kept.find_last_not_of(' ') + 1);
    return kept;
}

std::string NetmailText(const NetmailLetter& letter) {
    std::string text;
    text.reserve(letter.Body.size() + 160);
    PutKludge(text, "INTL " + FtnAddressText(letter.To) + ' ' + FtnAddressText(letter.From));
    PutKludge(text, "MSGID: " + FtnAddressText(letter.From) + ' ' + SerialText(letter.Serial));
    if (!letter.ReplyTo.empty()) PutKludge(text, "REPLY: " + letter.ReplyTo);
    PutKludge(text, "PID: " + letter.Program);
    PutKludge(text, "TZUTC: " + TzutcText(letter.UtcOffsetMinutes));
    PutKludge(text, "CHRS: CP437 2");
    text += letter.Body;
    return text;
}

PackedMessage NetmailMessage(const NetmailLetter& letter) {
    PackedMessage message;
    message.From = letter.From;
    message.To = letter.To;
    message.Attribute = AttributePrivate;
    message.Written = letter.Written;
    message.ToName = letter.ToName;
    message.FromName = letter.FromName;
    message.Subject = letter.Subject;
    message.Text = NetmailText(letter);
    return message;
}

std::string NetmailPacketHeader(const NetmailLetter& letter) {
    PacketHeader header;
    header.From = letter.From;
    header.To = letter.To;
    header.Made = letter.Written;
    return PacketHeaderBytes(header, ProgramRevision(0), ProgramRevision(1));
}
