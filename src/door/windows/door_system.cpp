#include "door/door_system.h"

#include <winsock2.h>
#include <windows.h>

#include <string>

namespace {

bool IsOpen(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// The working directory the caller's folder was made in, and the folder.
std::string workingDirectory;
std::string callerFolder;

}  // namespace

bool DoorStandardStreamsOpen() { return IsOpen(STD_INPUT_HANDLE) && IsOpen(STD_OUTPUT_HANDLE); }

// The Windows link takes its standard handles as they are.
bool DoorInputIsTerminal() { return false; }

DoorSocketState CheckDoorSocket(int handle) {
    if (handle < 0) return DoorSocketState::NotOpen;
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return DoorSocketState::NoSockets;
    int type = 0;
    int length = sizeof type;
    SOCKET s = static_cast<SOCKET>(static_cast<unsigned>(handle));
    if (getsockopt(s, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &length) != 0) {
        DWORD flags = 0;
        return GetHandleInformation(reinterpret_cast<HANDLE>(s), &flags) ? DoorSocketState::NotSocket
                                                                          : DoorSocketState::NotOpen;
    }
    if (type != SOCK_STREAM) return DoorSocketState::NotStream;
    sockaddr_storage peer {};
    int peerLength = sizeof peer;
    if (getpeername(s, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) return DoorSocketState::NotConnected;
    return DoorSocketState::Connected;
}

std::string DoorWorkingDirectory() {
    char here[MAX_PATH + 1];
    DWORD length = GetCurrentDirectoryA(sizeof here, here);
    return length == 0 || length > MAX_PATH ? std::string() : std::string(here, length);
}

bool EnterCallerFolder(const std::string& folder, std::string& what) {
    const std::string here = DoorWorkingDirectory();
    if (here.empty()) {
        what = "cannot tell the working directory (Windows error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    const std::string named = "the caller's folder '" + folder + "' in " + here;
    if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        what = "cannot make " + named + " (Windows error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        what = named + " is not a folder";
        return false;
    }
    if (!SetCurrentDirectoryA(folder.c_str())) {
        what = "cannot enter " + named + " (Windows error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    workingDirectory = here;
    callerFolder = folder;
    return true;
}

void LeaveCallerFolder() {
    if (callerFolder.empty()) return;
    // A folder cannot be removed while it is the current directory.
    if (!SetCurrentDirectoryA(workingDirectory.c_str())) return;
    // RemoveDirectory removes only an empty folder; one that holds the
    // caller's application stays as it is.
    DWORD attributes = GetFileAttributesA(callerFolder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        RemoveDirectoryA(callerFolder.c_str());
    callerFolder.clear();
}

long DoorProcessId() { return static_cast<long>(GetCurrentProcessId()); }
