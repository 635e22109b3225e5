#include "door/door_caller.h"

namespace {

constexpr size_t MostFolderBytes = 40;

bool Kept(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

void AppendSafe(std::string_view text, std::string& folder) {
    bool gap = !folder.empty();
    for (char c : text) {
        if (!Kept(c)) {
            gap = !folder.empty();
            continue;
        }
        if (gap) folder += '_';
        gap = false;
        folder += c;
    }
}

bool SameName(std::string_view a, std::string_view b) {
    std::string safeA, safeB;
    AppendSafe(a, safeA);
    AppendSafe(b, safeB);
    if (safeA.size() != safeB.size()) return false;
    for (size_t i = 0; i < safeA.size(); ++i) {
        char x = safeA[i], y = safeB[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

const char* DropFileKindName(DropFileKind kind) {
    switch (kind) {
    case DropFileKind::DoorSys:
        return "DOOR.SYS";
    case DropFileKind::Dorinfo:
        return "DORINFO1.DEF";
    case DropFileKind::Door32:
        break;
    }
    return "DOOR32.SYS";
}

std::string SafeFolderName(std::string_view first, std::string_view last) {
    std::string folder;
    AppendSafe(first, folder);
    if (!SameName(first, last)) AppendSafe(last, folder);
    if (folder.size() > MostFolderBytes) folder.resize(MostFolderBytes);
    while (!folder.empty() && folder.back() == '_') folder.pop_back();
    // Names Windows keeps for its devices are no folder there.
    std::string upper = folder;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    static const char* const Devices[] = {"CON", "PRN", "AUX", "NUL"};
    bool device = false;
    for (const char* name : Devices) device = device || upper == name;
    if (upper.size() == 4 && (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0) &&
        upper[3] >= '1' && upper[3] <= '9')
        device = true;
    if (device) folder += '_';
    return folder;
}

std::string DorinfoFolderName(std::string_view first, std::string_view last) {
    std::string folder = SafeFolderName(first, last);
    if (!folder.empty()) folder += ".caller";
    return folder;
}
