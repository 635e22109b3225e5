#include "door/drop_file_lines.h"

bool SplitDropLines(std::string_view text, int needed, int wanted, const char* format,
                    std::vector<std::string_view>& lines, DropProblem& problem) {
    lines.clear();
    // A byte-order mark some editors put in front is not part of line 1.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    size_t at = 0;
    for (int n = 0; n < wanted; ++n) {
        if (at >= text.size()) {
            if (n >= needed) return true;
            problem = {n + 1, n == 0 ? std::string("the file is empty; ") + format
                                     : "missing: the file ends after line " + std::to_string(n) + "; " + format};
            return false;
        }
        size_t end = text.find('\n', at);
        bool last = end == std::string_view::npos;
        std::string_view line = text.substr(at, last ? std::string_view::npos : end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > DropFileMaxLineBytes) {
            problem = {n + 1, "the line is too long (more than " + std::to_string(DropFileMaxLineBytes) + " bytes)"};
            return false;
        }
        for (char c : line) {
            auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 && c != '\t') {
                problem = {n + 1, "the line holds a control character (byte " + std::to_string(byte) + ")"};
                return false;
            }
        }
        lines.push_back(line);
        at = last ? text.size() : end + 1;
    }
    return true;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool ReadDropNumber(std::string_view line, long limit, long& value) {
    std::string_view digits = TrimBlanks(line);
    if (!AllDigits(digits)) return false;
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    if (digits.size() > 10) return false;
    long result = 0;
    for (char c : digits) {
        result = result * 10 + (c - '0');
        if (result > limit) return false;
    }
    value = result;
    return true;
}

bool ReadDropNumberLine(const std::vector<std::string_view>& lines, int line, const char* name, long limit,
                        long& value, DropProblem& problem) {
    std::string_view text = lines[static_cast<size_t>(line - 1)];
    if (ReadDropNumber(text, limit, value)) return true;
    std::string_view shown = TrimBlanks(text);
    std::string what = name;
    if (shown.empty())
        what += " is missing (the line is empty)";
    else if (AllDigits(shown))
        what += " is out of range (at most " + std::to_string(limit) + "), not '" + DropPrintable(shown) + "'";
    else
        what += " must be a number, not '" + DropPrintable(shown) + "'";
    problem = {line, what};
    return false;
}

bool ReadDropRecordLine(const std::vector<std::string_view>& lines, int line, std::string& record,
                        DropProblem& problem) {
    std::string_view text = TrimBlanks(lines[static_cast<size_t>(line - 1)]);
    if (!AllDigits(text)) {
        problem = {line, text.empty() ? std::string("the user record number is missing (the line is empty)")
                                      : "the user record number must be a plain number, not '" +
                                            DropPrintable(text) + "'"};
        return false;
    }
    while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
    if (text.size() > 9) {
        problem = {line, "the user record number is out of range (at most 9 digits), not '" + DropPrintable(text) +
                             "'"};
        return false;
    }
    record = std::string(text);
    return true;
}

std::string DropPrintable(std::string_view text, size_t limit) {
    std::string shown;
    for (char c : text.substr(0, limit)) {
        auto byte = static_cast<unsigned char>(c);
        shown += byte >= 0x20 && byte < 0x7F ? c : '?';
    }
    if (text.size() > limit) shown += "...";
    return shown;
}

std::string DropFileMessage(const std::string& path, const DropProblem& problem) {
    std::string message = "vornapp: " + DropPrintable(path, 200);
    if (problem.Line > 0) message += " line " + std::to_string(problem.Line);
    message += ": " + problem.What;
    return message;
}
