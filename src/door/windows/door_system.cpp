#include "door/door_system.h"

#include "door/door_folder.h"

#include <winsock2.h>
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdint>
#include <string>

namespace {

bool IsOpen(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// The working directory the caller's folder was made in, and the folder.
std::string workingDirectory;
std::string callerFolder;
// The caller's folder, open for the whole run.
HANDLE folderHandle = INVALID_HANDLE_VALUE;
// This run made the folder: only then may its end remove it.
bool folderMade = false;

}  // namespace

bool DoorStandardStreamsOpen() { return IsOpen(STD_INPUT_HANDLE) && IsOpen(STD_OUTPUT_HANDLE); }

// The Windows link takes its standard handles as they are.
bool DoorInputIsTerminal() { return false; }

// A Windows host gives a door its socket or its own standard handles; a
// console shared with the caller is not told apart.
bool DoorErrorIsCallersScreen(int) { return false; }
void DoorSilenceStandardError() {}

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

namespace {

std::string WindowsError(const std::string& text) {
    return text + " (Windows error " + std::to_string(GetLastError()) + ")";
}

bool Gone(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

}  // namespace

// Makes the folder if missing and opens it, refusing a link (a reparse
// point) and anything that is no folder. The handle, held for the whole run
// without sharing deletion, keeps another door of the same caller from
// removing the folder while this one is in it.
FolderTry TryCallerFolder(const std::string& folder, const std::string& shown, bool, std::string& what) {
    if (CreateDirectoryA(folder.c_str(), nullptr))
        folderMade = true;
    else if (GetLastError() != ERROR_ALREADY_EXISTS) {
        what = WindowsError("cannot make " + shown);
        return FolderTry::Refused;
    }
    DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES && Gone(GetLastError()))
        return FolderTry::Again;  // removed again at once by a door ending
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        what = shown + " is a link, which the door does not follow";
        return FolderTry::Refused;
    }
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        what = shown + " is not a folder";
        return FolderTry::Refused;
    }
    HANDLE handle = CreateFileA(folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        // A door ending is removing it.
        if (Gone(error) || error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) return FolderTry::Again;
        what = WindowsError("cannot enter " + shown);
        return FolderTry::Refused;
    }
    if (!SetCurrentDirectoryA(folder.c_str())) {
        what = WindowsError("cannot enter " + shown);
        CloseHandle(handle);
        return FolderTry::Refused;
    }
    if (folderHandle != INVALID_HANDLE_VALUE) CloseHandle(folderHandle);
    folderHandle = handle;
    return FolderTry::Entered;
}

std::string DoorWorkingDirectory() {
    char here[MAX_PATH + 1];
    DWORD length = GetCurrentDirectoryA(sizeof here, here);
    return length == 0 || length > MAX_PATH ? std::string() : std::string(here, length);
}

bool EnterCallerFolder(const std::string& folder, std::string& what) {
    folderMade = false;
    const std::string here = DoorWorkingDirectory();
    if (here.empty()) {
        what = WindowsError("cannot tell the working directory");
        return false;
    }
    if (!OpenCallerFolder(folder, CallerFolderNamed(folder, here), what)) return false;
    workingDirectory = here;
    callerFolder = folder;
    return true;
}

bool RemakeCallerFolder() {
    if (callerFolder.empty() || !SetCurrentDirectoryA(workingDirectory.c_str())) return false;
    if (folderHandle != INVALID_HANDLE_VALUE) CloseHandle(folderHandle);
    folderHandle = INVALID_HANDLE_VALUE;
    std::string unused;
    return OpenCallerFolder(callerFolder, CallerFolderNamed(callerFolder, workingDirectory), unused);
}

void LeaveCallerFolder() {
    if (callerFolder.empty()) return;
    // A folder cannot be removed while it is the current directory.
    bool back = SetCurrentDirectoryA(workingDirectory.c_str()) != 0;
    if (folderHandle != INVALID_HANDLE_VALUE) CloseHandle(folderHandle);
    folderHandle = INVALID_HANDLE_VALUE;
    // RemoveDirectory removes only an empty folder, and none that another
    // door of this caller holds open; one that holds the caller's
    // application stays as it is, and so does one that was there before
    // this run (an earlier call's, or one that is no caller's at all).
    DWORD attributes = GetFileAttributesA(callerFolder.c_str());
    if (back && folderMade && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        RemoveDirectoryA(callerFolder.c_str());
    callerFolder.clear();
}

std::FILE* OpenForAppending(const std::string& path, std::string& why) {
    // Opened as a file of the disk only: a pipe or a device is never waited on.
    HANDLE handle = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        why = "Windows error " + std::to_string(GetLastError());
        return nullptr;
    }
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        why = "it is not a regular file";
        return nullptr;
    }
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_APPEND | _O_WRONLY);
    std::FILE* file = descriptor < 0 ? nullptr : _fdopen(descriptor, "a");
    if (file == nullptr) {
        why = "cannot use it as a file";
        if (descriptor >= 0)
            _close(descriptor);
        else
            CloseHandle(handle);
    }
    return file;
}

long AppendOnce(std::FILE* file, const std::string& line) {
    std::string text;
    for (char c : line) {
        if (c == '\n') text += '\r';
        text += c;
    }
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    DWORD written = 0;
    if (!WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == 0) {
        errno = GetLastError() == ERROR_DISK_FULL || GetLastError() == ERROR_HANDLE_DISK_FULL ? ENOSPC : EIO;
        return -1;
    }
    // Counted in the line's own bytes when it went whole.
    return written == text.size() ? static_cast<long>(line.size()) : static_cast<long>(written);
}

// Opened for appending only, the file can be neither cut back nor read.
bool CutBackTornWrite(std::FILE*, long) { return false; }

bool EndsMidLine(std::FILE*) { return false; }

long DoorProcessId() { return static_cast<long>(GetCurrentProcessId()); }
