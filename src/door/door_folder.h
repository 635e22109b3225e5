// Making and entering the caller's folder when other doors of the same
// caller may be making or removing it at that moment: tried again a bounded
// number of times, never waited for without bound. The tries themselves
// are the system's (door_system.cpp, windows/door_system.cpp).
#pragma once

#include <cstdint>
#include <string>

enum class FolderTry : uint8_t {
    Entered,  // made if missing, open and the current directory
    Again,    // gone or held by a door ending that removes it: try again
    Refused,  // `what` says why
};

// How a refusal names the folder: with the working directory, so that the
// one line a host keeps of a door that fails at once says where it is.
std::string CallerFolderNamed(const std::string& folder, const std::string& workingDirectory);

// One try; `shown` is the folder as CallerFolderNamed gives it; `lastTry`:
// no try follows, so go on as well as can be.
FolderTry TryCallerFolder(const std::string& folder, const std::string& shown, bool lastTry, std::string& what);

// Tries until the folder is entered or refused, for at most about a second.
bool OpenCallerFolder(const std::string& folder, const std::string& shown, std::string& what);
