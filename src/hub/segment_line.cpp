/*
 * Makes an applicant's nodelist line and fits it into the segment, working on text alone and
 * leaving the files to its callers. SegmentLine rebuilds the line from the letter under the new
 * number, SegmentNodes lists the numbers a segment already holds, and SegmentWithLine appends the
 * finished line. CheckExtraFlags has to run before SegmentLine, which adds the extra flags just as
 * they are.
 */
#include "hub/segment_line.h"

#include <algorithm>
#include <vector>

namespace {

// Control bytes and DEL dropped, blanks at the ends gone, the rest made "_".
std::string NodelistField(std::string_view text) {
    // Blanks inside are kept one for one: " My  BBS " becomes "My__BBS". A field of nothing but
    // blanks and control bytes comes back empty.
    std::string kept;
    for (char ch : text) {
        auto byte = static_cast<unsigned char>(ch);
        if (byte >= 32 && byte != 127) kept += ch;
    }
    size_t first = kept.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    kept = kept.substr(first, kept.find_last_not_of(' ') - first + 1);
    for (char& ch : kept)
        if (ch == ' ') ch = '_';
    return kept;
}

// Folds the letters a to z by hand, so the result does not depend on the locale.
bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
        char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
        if (x != y) return false;
    }
    return true;
}

}  // namespace

std::vector<std::string_view> NodelistFields(std::string_view line) {
    // The fields are views into `line`, which must outlive them. Empty fields count: "a,,b" gives
    // three, and an empty line gives one.
    std::vector<std::string_view> fields;
    size_t at = 0;
    for (;;) {
        size_t comma = line.find(',', at);
        fields.push_back(line.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
        if (comma == std::string_view::npos) return fields;
        at = comma + 1;
    }
}

std::string SegmentLine(int node, std::string_view letterLine, std::string_view extraFlags) {
    static const char* const Fallbacks[5] = {"Unknown", "Unknown", "Unknown", "-Unpublished-", "300"};
    std::vector<std::string_view> fields = NodelistFields(letterLine);
    fields.resize(std::max<size_t>(fields.size(), 5));
    // The leading comma is the empty keyword of an ordinary node.
    std::string line(1, ',');
    line += std::to_string(node);
    for (size_t i = 0; i < fields.size(); ++i) {
        std::string field = NodelistField(fields[i]);
        if (i < 5 && field.empty()) field = Fallbacks[i];
        if (field.empty()) continue;
        line += ',';
        line += field;
    }
    if (!extraFlags.empty()) {
        line += ',';
        line += extraFlags;
    }
    return line;
}

bool CheckExtraFlags(std::string_view flags, std::string& why) {
    for (char ch : flags) {
        auto byte = static_cast<unsigned char>(ch);
        if (byte <= 32 || byte >= 127) {
            why = "the flags must be printable ASCII without blanks";
            return false;
        }
    }
    // No flags at all is allowed, and has to be settled here because splitting an empty text gives
    // one empty field, which the loop would refuse.
    if (flags.empty()) return true;
    for (std::string_view flag : NodelistFields(flags)) {
        if (flag.empty()) {
            why = "the flags have an empty one (two commas together, or one at an end)";
            return false;
        }
    }
    return true;
}

std::set<int> SegmentNodes(std::string_view segment) {
    std::set<int> nodes;
    size_t at = 0;
    while (at < segment.size()) {
        size_t end = segment.find('\n', at);
        if (end == std::string_view::npos) end = segment.size();
        std::string_view line = segment.substr(at, end - at);
        at = end + 1;
        if (line.empty() || line.front() == ';') continue;
        size_t comma = line.find(',');
        if (comma == std::string_view::npos) continue;
        std::string_view keyword = line.substr(0, comma);
        // Other keywords, such as Zone, Region and Host, carry a zone, region or net number in
        // this place, not a node's, so those lines are passed over.
        if (!keyword.empty() && !SameWord(keyword, "Pvt") && !SameWord(keyword, "Hold") &&
            !SameWord(keyword, "Down") && !SameWord(keyword, "Hub"))
            continue;
        std::string_view number = line.substr(comma + 1);
        number = number.substr(0, number.find(','));
        int value = 0;
        // At most five digits keeps `value` below 100000, well inside an int.
        bool digits = !number.empty() && number.size() <= 5;
        for (size_t i = 0; digits && i < number.size(); ++i) {
            if (number[i] < '0' || number[i] > '9') digits = false;
            else value = value * 10 + (number[i] - '0');
        }
        if (digits) nodes.insert(value);
    }
    return nodes;
}

std::string SegmentWithLine(std::string_view segment, std::string_view line) {
    std::string text(segment);
    // A DOS end-of-file mark stays the last byte.
    bool endMark = !text.empty() && text.back() == '\x1a';
    if (endMark) text.pop_back();
    // A last line without its end would run into the new one. After a lone CR just the LF is
    // added; otherwise both are. An empty segment needs neither.
    if (!text.empty() && text.back() != '\n') text += text.back() == '\r' ? "\n" : "\r\n";
    text += line;
    text += "\r\n";
    if (endMark) text += '\x1a';
    return text;
}
