#include "app/door_system.h"

#include <winsock2.h>
#include <windows.h>

#include <string>

namespace {

bool IsOpen(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

}  // namespace

bool DoorStandardStreamsOpen() { return IsOpen(STD_INPUT_HANDLE) && IsOpen(STD_OUTPUT_HANDLE); }

// The Windows link takes its standard handles as they are.
bool DoorInputIsTerminal() { return false; }

bool CheckDoorSocket(int handle, std::string& what) {
    const std::string name = "the comm handle " + std::to_string(handle);
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        what = "Windows sockets cannot be used";
        return false;
    }
    int type = 0;
    int length = sizeof type;
    SOCKET s = static_cast<SOCKET>(static_cast<unsigned>(handle));
    if (getsockopt(s, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &length) != 0) {
        what = name + " is not a socket";
        return false;
    }
    if (type != SOCK_STREAM) {
        what = name + " is not a stream socket";
        return false;
    }
    return true;
}

bool EnterCallerFolder(const std::string& record, std::string& what) {
    if (!CreateDirectoryA(record.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        what = "cannot make the caller's folder '" + record + "' (Windows error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    DWORD attributes = GetFileAttributesA(record.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        what = "the caller's folder '" + record + "' is not a folder";
        return false;
    }
    if (!SetCurrentDirectoryA(record.c_str())) {
        what = "cannot enter the caller's folder '" + record + "' (Windows error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    return true;
}
