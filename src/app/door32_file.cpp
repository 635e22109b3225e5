#include "app/door32_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

namespace {

constexpr int Door32Lines = 11;
// Eleven full lines and their ends: more is never needed.
constexpr size_t ReadLimit = Door32Lines * (Door32MaxLineBytes + 2);
// A quoted value in a message is cut to this.
constexpr size_t QuotedBytes = 24;

// The text as it may appear in a message: printable ASCII, anything else as '?'.
std::string Printable(std::string_view text, size_t limit) {
    std::string shown;
    for (char c : text.substr(0, limit)) {
        auto byte = static_cast<unsigned char>(c);
        shown += byte >= 0x20 && byte < 0x7F ? c : '?';
    }
    if (text.size() > limit) shown += "...";
    return shown;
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

// A decimal number 0..limit without sign, blanks around it allowed.
bool ReadNumber(std::string_view line, long limit, long& value) {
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

struct LineCheck {
    const char* Name;  // "the comm type"
    long Limit;
};

constexpr long AnyCount = 999999999;

}  // namespace

bool ParseDoor32(std::string_view text, Door32Info& info, Door32Problem& problem) {
    std::string_view lines[Door32Lines];
    // A byte-order mark some editors put in front is not part of line 1.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    size_t at = 0;
    for (int n = 0; n < Door32Lines; ++n) {
        if (at >= text.size()) {
            problem = {n + 1, n == 0 ? "the file is empty; a DOOR32.SYS file has eleven lines"
                                     : "missing: the file ends after line " + std::to_string(n) +
                                           "; a DOOR32.SYS file has eleven lines"};
            return false;
        }
        size_t end = text.find('\n', at);
        bool last = end == std::string_view::npos;
        std::string_view line = text.substr(at, last ? std::string_view::npos : end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > Door32MaxLineBytes) {
            problem = {n + 1, "the line is too long (more than " + std::to_string(Door32MaxLineBytes) + " bytes)"};
            return false;
        }
        for (char c : line) {
            auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 && c != '\t') {
                problem = {n + 1, "the line holds a control character (byte " + std::to_string(byte) + ")"};
                return false;
            }
        }
        lines[n] = line;
        at = last ? text.size() : end + 1;
    }

    static const LineCheck Numbers[Door32Lines] = {
        {"the comm type", 2},
        {"the comm handle", 2147483647},
        {"the baud rate", 2147483647},
        {nullptr, 0},
        {nullptr, 0},  // the record number: checked on its own below
        {nullptr, 0},
        {nullptr, 0},
        {"the security level", AnyCount},
        {"the minutes left", AnyCount},
        {"the emulation", 4},
        {"the node number", AnyCount},
    };
    long values[Door32Lines] = {};
    for (int n = 0; n < Door32Lines; ++n) {
        if (Numbers[n].Name == nullptr) continue;
        if (ReadNumber(lines[n], Numbers[n].Limit, values[n])) continue;
        std::string_view value = TrimBlanks(lines[n]);
        std::string what = Numbers[n].Name;
        if (value.empty())
            what += " is missing (the line is empty)";
        else if (AllDigits(value))
            what += " is out of range (at most " + std::to_string(Numbers[n].Limit) + "), not '" +
                    Printable(value, QuotedBytes) + "'";
        else
            what += " must be a number, not '" + Printable(value, QuotedBytes) + "'";
        problem = {n + 1, what};
        return false;
    }

    // The record number names the caller's folder: digits and nothing else.
    std::string_view record = TrimBlanks(lines[4]);
    if (!AllDigits(record)) {
        problem = {5, record.empty() ? std::string("the user record number is missing (the line is empty)")
                                     : "the user record number must be a plain number, not '" +
                                           Printable(record, QuotedBytes) + "'"};
        return false;
    }
    while (record.size() > 1 && record.front() == '0') record.remove_prefix(1);
    if (record.size() > 9) {
        problem = {5, "the user record number is out of range (at most 9 digits), not '" +
                          Printable(record, QuotedBytes) + "'"};
        return false;
    }

    info.CommType = static_cast<DoorCommType>(values[0]);
    info.CommHandle = static_cast<int>(values[1]);
    info.BaudRate = values[2];
    info.BbsSoftware = std::string(TrimBlanks(lines[3]));
    info.UserRecord = std::string(record);
    info.RealName = std::string(TrimBlanks(lines[5]));
    info.UserHandle = std::string(TrimBlanks(lines[6]));
    info.SecurityLevel = values[7];
    info.MinutesLeft = values[8];
    info.Emulation = static_cast<int>(values[9]);
    info.Node = values[10];
    return true;
}

std::string Door32Message(const std::string& path, const Door32Problem& problem) {
    std::string message = "vornapp: " + Printable(path, 200);
    if (problem.Line > 0) message += " line " + std::to_string(problem.Line);
    message += ": " + problem.What;
    return message;
}

namespace {

#ifdef _WIN32
// Bytes as they are (no line-end or end-of-file translation).
constexpr int ReadFlags = O_RDONLY | O_BINARY;
#else
// Non-blocking: a FIFO put in the file's place must not hang the door.
constexpr int ReadFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
#endif

}  // namespace

bool ReadDoor32File(const std::string& path, Door32Info& info, std::string& message) {
    int fd;
    do {
        fd = open(path.c_str(), ReadFlags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        message = Door32Message(path, {0, std::string("cannot read the drop file: ") + std::strerror(errno)});
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        message = Door32Message(path, {0, "cannot read the drop file: it is not a regular file"});
        return false;
    }
    std::string text;
    char buffer[4096];
    while (text.size() <= ReadLimit) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            close(fd);
            message = Door32Message(path, {0, std::string("cannot read the drop file: ") + std::strerror(error)});
            return false;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    Door32Problem problem;
    if (!ParseDoor32(text, info, problem)) {
        message = Door32Message(path, problem);
        return false;
    }
    return true;
}
