/*
 * Turns the raw bytes of a stored netmail into a StoredMessage, and its date into text that sorts.
 * ReadStoredMessage checks the size, reads the header's fixed offsets, then runs the text through
 * MessageBodyText, whose callback hands back the kludge lines: INTL can set the zones, and MSGID
 * is kept. The header has to be read before the text, since INTL is checked against its nets and
 * nodes. SortableMessageDate stands apart and takes the date as the header gives it.
 */
#include "hub/stored_message.h"

#include <cstdio>

namespace {

constexpr char Kludge = '\x01';

// A field of the header, up to its NUL or its end, control bytes dropped.
std::string HeaderText(std::string_view bytes, size_t at, size_t length) {
    std::string_view field = bytes.substr(at, length);
    field = field.substr(0, field.find('\0'));
    std::string kept;
    for (char ch : field) {
        auto byte = static_cast<unsigned char>(ch);
        if (byte >= 32 && byte != 127) kept += ch;
    }
    return kept;
}

// Low byte first: the bytes 0F 27 give 0x270F, 9999. The casts keep bytes of 80 and above from
// being sign-extended over the other half. The caller must know that at + 1 lies within the bytes.
uint16_t WordAt(std::string_view bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                 static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8);
}

// "INTL 77:3640/1 77:3640/9999": the zones of both ends.
void ReadIntl(std::string_view line, StoredMessage& message) {
    size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return;
    FtnAddress to, from;
    if (ParseFtnAddress(line.substr(0, blank), to) && ParseFtnAddress(line.substr(blank + 1), from)) {
        // Each end's zone is taken only when INTL's net and node agree with the header's;
        // otherwise the header's zone stays.
        if (to.Net == message.To.Net && to.Node == message.To.Node) message.To.Zone = to.Zone;
        if (from.Net == message.From.Net && from.Node == message.From.Node) message.From.Zone = from.Zone;
    }
}

// Upper and lower case count: "jan" gives 0, which SortableMessageDate refuses.
int MonthNumber(std::string_view name) {
    static const char* const Months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i)
        if (name == Months[i]) return i + 1;
    return 0;
}

bool Number(std::string_view text, int& value) {
    // At most two digits, so the value stays within 0 to 99.
    if (text.empty() || text.size() > 2) return false;
    value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return false;
        value = value * 10 + (ch - '0');
    }
    return true;
}

// The blank-separated words of a text.
size_t Words(std::string_view text, std::string_view* words, size_t most) {
    size_t count = 0;
    size_t at = 0;
    while (at < text.size() && count < most) {
        size_t start = text.find_first_not_of(' ', at);
        if (start == std::string_view::npos) break;
        size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        // A view into text, good only as long as the text is; a run of blanks parts two words as
        // one blank does.
        words[count++] = text.substr(start, end - start);
        at = end;
    }
    return count;
}

}  // namespace

bool ReadStoredMessage(std::string_view bytes, StoredMessage& message, std::string& why) {
    if (bytes.size() < StoredMessageHeaderSize) {
        why = "too short for a stored message (" + std::to_string(bytes.size()) + " bytes)";
        return false;
    }
    if (bytes.size() > MostStoredMessageBytes) {
        why = "longer than " + std::to_string(MostStoredMessageBytes) + " bytes";
        return false;
    }
    StoredMessage read;
    read.FromName = HeaderText(bytes, 0, 36);
    read.ToName = HeaderText(bytes, 36, 36);
    read.Subject = HeaderText(bytes, 72, 72);
    read.Date = HeaderText(bytes, 144, 20);
    // The size check above makes these offsets valid: the last word read ends at byte 187 of 190.
    read.To.Node = WordAt(bytes, 166);
    read.From.Node = WordAt(bytes, 168);
    read.From.Net = WordAt(bytes, 172);
    read.To.Net = WordAt(bytes, 174);
    read.To.Zone = WordAt(bytes, 176);
    read.From.Zone = WordAt(bytes, 178);
    read.Attribute = WordAt(bytes, 186);

    std::string_view text = bytes.substr(StoredMessageHeaderSize);
    text = text.substr(0, text.find('\0'));
    read.Text = MessageBodyText(text, [&](std::string_view line) {
        if (line.rfind("INTL ", 0) == 0) ReadIntl(line.substr(5), read);
        if (line.rfind("MSGID: ", 0) == 0) read.MsgId = HeaderText(line, 7, line.size());
    });
    message = read;
    return true;
}

std::string MessageBodyText(std::string_view text, const std::function<void(std::string_view)>& kludge) {
    std::string kept;
    kept.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\r', at);
        // A last line without a CR runs to the end of the text and still gets its CR below.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // A LF after a CR is no part of the next line (FTS-0001 ignores it).
        if (!line.empty() && line.front() == '\n') line.remove_prefix(1);
        if (!line.empty() && line.front() == Kludge) {
            // Calling an empty std::function throws, and the default argument is one.
            if (kludge) kludge(line.substr(1));
            continue;
        }
        for (char ch : line)
            if (ch != '\0') kept += ch;
        kept += '\r';
    }
    return kept;
}

std::string SortableMessageDate(std::string_view date) {
    std::string_view words[6];
    // Room for six though the longer form has five: a sixth word makes the count 6, and the date
    // is refused instead of being read without its tail.
    size_t count = Words(date, words, 6);
    int day = 0, month = 0, year = 0, hour = 0, minute = 0;
    std::string_view time;
    if (count == 4 && Number(words[0], day)) {  // "04 Jan 27  09:15:00"
        month = MonthNumber(words[1]);
        if (!Number(words[2], year)) return {};
        time = words[3];
    } else if (count == 5 && Number(words[1], day)) {  // "Mon  4 Jan 27 09:15"
        month = MonthNumber(words[2]);
        if (!Number(words[3], year)) return {};
        time = words[4];
    } else {
        return {};
    }
    // Seconds are neither checked nor kept: "09:15:00" is read as 09:15.
    if (month == 0 || day < 1 || day > 31 || time.size() < 5 || time[2] != ':' || !Number(time.substr(0, 2), hour) ||
        !Number(time.substr(3, 2), minute) || hour > 23 || minute > 59)
        return {};
    // FTS-0001's two-digit year: 80 to 99 are the 1900s.
    year += year >= 80 ? 1900 : 2000;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", year, month, day, hour, minute);
    return text;
}
