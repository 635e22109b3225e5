#include "appfile/save_failure.h"

#include <cstdio>
#include <cstring>

#include "console/console.h"

namespace {

void (*failureReport)(const std::string&) = nullptr;
void (*warningReport)(const std::string&) = nullptr;
bool (*folderRemake)() = nullptr;
std::string keptWarning;

// What follows the application's name in its temporary file's name.
constexpr std::string_view TemporaryMark = ".vornapp-";

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// "005": the number as the runtime error shows it.
std::string ErrorDigits(int code) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", code < 1 ? 1 : code > 255 ? 255 : code);
    return digits;
}

// "<number>-<n>" or "<number>" before ".tmp": the process and the attempt.
bool ProcessAndAttempt(std::string_view number, long long& process) {
    size_t dash = number.find('-');
    std::string_view digits = number.substr(0, dash);
    if (!AllDigits(digits) || digits.size() > 10) return false;
    if (dash != std::string_view::npos && !AllDigits(number.substr(dash + 1))) return false;
    unsigned long long value = 0;
    for (char c : digits) value = value * 10 + static_cast<unsigned>(c - '0');
    process = static_cast<long long>(value);
    return true;
}

}  // namespace

std::string ShownFileName(std::string_view name) {
    std::string shown;
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        shown += byte >= 0x20 && byte < 0x7F ? c : '?';
    }
    return shown;
}

void SaveFailed(int code, std::string_view step, const std::string& name, const std::string& why) {
    std::string location{step};
    location += '(';
    if (failureReport != nullptr) {
        std::string text = why;
        if (text.empty())
            text = code == ShortWriteError ? "the disk took fewer bytes than it was given" : std::strerror(code);
        failureReport("Runtime error " + ErrorDigits(code) + " at " + location + ShownFileName(name) + "): " + text);
    }
    location += name;
    location += ')';
    RuntimeError(code, location);
}

void SaveWarned(int code, std::string_view step, const std::string& name) {
    std::string line = ShownFileName(name);
    line += " was saved, but ";
    line += step;
    line += " afterwards failed: ";
    line += std::strerror(code);
    line += " (error " + ErrorDigits(code) + ")";
    if (warningReport != nullptr)
        warningReport(line);
    else
        keptWarning = line;
}

void SetSaveWarningReport(void (*report)(const std::string& line)) { warningReport = report; }

const std::string& SaveWarning() { return keptWarning; }

void SetSaveFailureReport(void (*report)(const std::string& line)) { failureReport = report; }

void SetSaveFolderRemake(bool (*remake)()) { folderRemake = remake; }

bool RemakeSaveFolder() { return folderRemake != nullptr && folderRemake(); }

std::string TemporaryName(const std::string& name, long process, int attempt) {
    // Appended piece by piece: GCC 12 sees a false overlap in a chain of +
    // (-Wrestrict, GCC bug 105329).
    std::string temporary = ".";
    temporary += name;
    temporary += TemporaryMark;
    temporary += std::to_string(process);
    if (attempt > 0) {
        temporary += '-';
        temporary += std::to_string(attempt);
    }
    temporary += ".tmp";
    return temporary;
}

bool IsTemporaryName(std::string_view fileName, long long& process) {
    constexpr std::string_view Application = ".APP", Tail = ".tmp";
    if (fileName.empty() || fileName[0] != '.' || fileName.size() < Tail.size() ||
        fileName.substr(fileName.size() - Tail.size()) != Tail)
        return false;
    // "." + the application's name ("Alex.APP", or ".APP" alone) + the mark.
    size_t at = fileName.rfind(TemporaryMark);
    if (at == std::string_view::npos || at < 1 + Application.size() ||
        fileName.substr(at - Application.size(), Application.size()) != Application ||
        at + TemporaryMark.size() > fileName.size() - Tail.size())
        return false;
    const size_t from = at + TemporaryMark.size();
    return ProcessAndAttempt(fileName.substr(from, fileName.size() - Tail.size() - from), process);
}

bool IsOldTemporaryName(std::string_view fileName) {
    constexpr std::string_view Application = ".APP.", Tail = ".tmp";
    size_t at = fileName.rfind(Application);
    if (at == std::string_view::npos || fileName.size() < at + Application.size() + Tail.size()) return false;
    if (fileName.substr(fileName.size() - Tail.size()) != Tail) return false;
    std::string_view number = fileName.substr(at + Application.size(),
                                              fileName.size() - Tail.size() - at - Application.size());
    long long unused = 0;
    return ProcessAndAttempt(number, unused);
}
