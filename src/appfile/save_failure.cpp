#include "appfile/save_failure.h"

#include <cstdio>
#include <cstring>

#include "console/console.h"

namespace {

void (*failureReport)(const std::string&) = nullptr;
bool (*folderRemake)() = nullptr;

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

void SaveFailed(int code, std::string_view step, const std::string& name, const std::string& why) {
    std::string location{step};
    location += '(';
    location += name;
    location += ')';
    if (failureReport != nullptr) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%03d", code < 1 ? 1 : code > 255 ? 255 : code);
        std::string text = why;
        if (text.empty())
            text = code == ShortWriteError ? "the disk took fewer bytes than it was given" : std::strerror(code);
        failureReport(std::string("Runtime error ") + digits + " at " + location + ": " + text);
    }
    RuntimeError(code, location);
}

void SetSaveFailureReport(void (*report)(const std::string& line)) { failureReport = report; }

void SetSaveFolderRemake(bool (*remake)()) { folderRemake = remake; }

bool RemakeSaveFolder() { return folderRemake != nullptr && folderRemake(); }

std::string TemporaryName(const std::string& name, long process, int attempt) {
    // Appended piece by piece: GCC 12 sees a false overlap in a chain of +
    // (-Wrestrict, GCC bug 105329).
    std::string temporary = name;
    temporary += '.';
    temporary += std::to_string(process);
    if (attempt > 0) {
        temporary += '-';
        temporary += std::to_string(attempt);
    }
    temporary += ".tmp";
    return temporary;
}

bool IsTemporaryName(std::string_view fileName) {
    constexpr std::string_view Application = ".APP.", Tail = ".tmp";
    size_t at = fileName.rfind(Application);
    if (at == std::string_view::npos || fileName.size() < at + Application.size() + Tail.size()) return false;
    if (fileName.substr(fileName.size() - Tail.size()) != Tail) return false;
    std::string_view number = fileName.substr(at + Application.size(),
                                              fileName.size() - Tail.size() - at - Application.size());
    size_t dash = number.find('-');
    if (dash == std::string_view::npos) return AllDigits(number);
    return AllDigits(number.substr(0, dash)) && AllDigits(number.substr(dash + 1));
}
