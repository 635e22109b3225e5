// The drop-file readers on arbitrary bytes: each format's reader either
// refuses the text with one printable line naming the line, or describes a
// caller whose folder is a safe name (letters, digits and '_' only, never
// empty, never a path; a DORINFO1.DEF caller's, known by his name alone,
// with ".caller" after it, so it is never a record's) and whose minutes are
// not negative. The first byte
// picks the format and whether the caller is on standard input and output.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "door/door32_file.h"
#include "door/door_sys_file.h"
#include "door/dorinfo_file.h"
#include "door/drop_file.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

bool SafeFolder(std::string folder, bool byName) {
    static const std::string Mark = ".caller";
    if (byName) {
        if (folder.size() <= Mark.size() || folder.compare(folder.size() - Mark.size(), Mark.size(), Mark) != 0)
            return false;
        folder.resize(folder.size() - Mark.size());
    }
    if (folder.empty() || folder.size() > 41) return false;
    for (char c : folder) {
        bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!kept) return false;
    }
    return folder.front() != '_';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int choice = data[0] % 4;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    DoorCaller caller;
    DropProblem problem;
    bool read = false;
    switch (choice) {
    case 0:
    case 1: {
        Door32Info info;
        // Only the standard-I/O case: a handle from the input is never
        // looked up among the fuzzer's own descriptors.
        read = ParseDoor32(text, info, problem) && Door32Caller(info, true, caller, problem);
        if (read) {
            Check(!caller.OnSocket);
            Check(info.UserRecord.size() <= 9);
        }
        break;
    }
    case 2:
        read = ParseDoorSys(text, caller, problem);
        break;
    default:
        read = ParseDorinfo(text, caller, problem);
        break;
    }
    if (read) {
        Check(SafeFolder(caller.Folder, choice == 3));
        Check(caller.MinutesLeft >= 0);
    } else {
        Check(problem.Line >= 0 && problem.Line <= DropFileMostLines);
        std::string message = DropFileMessage("DROP", problem);
        for (char c : message) Check(static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F);
    }
    std::string path = choice == 2 ? "DOOR.SYS" : choice == 3 ? "DORINFO1.DEF" : "door32.sys";
    (void)RecogniseDropFile(path, text);
    (void)RecogniseDropFile("drop.tmp", text);
    return 0;
}
