// Door mode on Windows: the drop file checked line by line, the caller's
// link found and checked (an inherited Winsock socket, or the standard
// handles), the caller's own folder made and entered, and then the whole
// program on the ANSI-BBS link. Nothing reaches the caller before every
// check has passed. The same steps as on POSIX (src/app/door_mode.cpp).
#include "app/door_mode.h"

#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/door32_file.h"
#include "app/main_menu.h"
#include "console/ansi/ansi_link.h"

namespace {

// Test hook: the length of a minute of the door's limits, in milliseconds,
// so that the end-to-end tests see a time limit run out in seconds. Not
// for use on a BBS.
constexpr const char* MinuteHook = "VORNAPP_TEST_MINUTE_MS";

int Refuse(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
}

bool IsOpen(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// The link named on line 2: a handle the BBS let us inherit that is a
// stream socket.
bool CheckSocket(int handle, std::string& what) {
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

int64_t MinuteUs() {
    const char* hook = std::getenv(MinuteHook);
    if (hook == nullptr) return 60 * int64_t{1000000};
    char* end = nullptr;
    long ms = std::strtol(hook, &end, 10);
    if (end == hook || *end != '\0' || ms < 1 || ms > 60000) return 60 * int64_t{1000000};
    return ms * int64_t{1000};
}

// The caller's folder under the working directory, made if missing, and
// made the current directory: the save lands there and nowhere else.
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

}  // namespace

int RunDoor(const CommandLine& commandLine) {
    const std::string& path = commandLine.DropFile;
    Door32Info info;
    std::string message;
    if (!ReadDoor32File(path, info, message)) return Refuse(message);
    if (info.CommType == DoorCommType::Serial)
        return Refuse(Door32Message(path, {1, "comm type 1 (a serial port) is not supported: vornapp runs on a "
                                              "telnet socket (2) or on standard input and output (0)"}));
    if (info.Emulation == 0)
        return Refuse(Door32Message(path, {10, "emulation 0 (plain ASCII) is not supported: vornapp needs an "
                                               "ANSI terminal"}));

    AnsiLinkSettings settings;
    if (commandLine.Stdio || info.CommType == DoorCommType::Local) {
        if (!IsOpen(STD_INPUT_HANDLE) || !IsOpen(STD_OUTPUT_HANDLE))
            return Refuse("vornapp: standard input and output must both be open for a door on them");
        // Not socket handles: the link takes the standard handles.
        settings.InputFd = 0;
        settings.OutputFd = 1;
        settings.Telnet = false;
    } else {
        std::string what;
        if (!CheckSocket(info.CommHandle, what)) return Refuse(Door32Message(path, {2, what}));
        settings.InputFd = settings.OutputFd = info.CommHandle;
        settings.Telnet = true;
    }
    settings.LocalTerminal = false;
    settings.MinutesLeft = info.MinutesLeft;
    settings.IdleMinutes = commandLine.IdleMinutes;
    settings.MinuteUs = MinuteUs();

    std::string what;
    if (!EnterCallerFolder(info.UserRecord, what)) return Refuse("vornapp: " + what);

    ConfigureAnsiLink(settings);
    UseBackend(AnsiLinkBackend);
    RunMainMenu();
    return 0;
}
