// The netmail's files through the Windows API; paths are taken in the
// system's ANSI code page, as the command line gives them.
#include "netmail/netmail_files.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "appfile/windows/windows_error.h"

namespace {

std::wstring Wide(const std::string& bytes) {
    if (bytes.empty()) return {};
    int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), length);
    return wide;
}

std::string Narrow(const std::wstring& wide) {
    if (wide.empty()) return {};
    int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), length, nullptr, nullptr);
    return bytes;
}

std::string ErrorText(DWORD error) { return std::strerror(ErrorNumberOfWindowsError(error)); }

bool Taken(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

}  // namespace

bool WriteNewFile(const std::string& path, std::string_view bytes, unsigned, bool& taken, std::string& why) {
    return WriteNewFile(path, bytes, taken, why);
}

bool WriteNewFile(const std::string& path, std::string_view bytes, bool& taken, std::string& why) {
    taken = false;
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        taken = Taken(error);
        why = ErrorText(error);
        return false;
    }
    DWORD failed = 0;
    size_t done = 0;
    while (failed == 0 && done < bytes.size()) {
        DWORD chunk = bytes.size() - done > 1u << 30 ? 1u << 30 : static_cast<DWORD>(bytes.size() - done);
        DWORD wrote = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr)) failed = GetLastError();
        else if (wrote == 0) failed = ERROR_DISK_FULL;
        else done += wrote;
    }
    if (failed == 0 && !FlushFileBuffers(file)) failed = GetLastError();
    if (!CloseHandle(file) && failed == 0) failed = GetLastError();
    if (failed != 0) {
        DeleteFileW(Wide(path).c_str());
        why = ErrorText(failed);
        return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& path, size_t most, std::string& bytes, bool& missing, std::string& why) {
    missing = false;
    bytes.clear();
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        why = ErrorText(error);
        return false;
    }
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            why = ErrorText(GetLastError());
            CloseHandle(file);
            return false;
        }
        if (got == 0) break;
        if (bytes.size() + got > most) {
            CloseHandle(file);
            why = "longer than " + std::to_string(most) + " bytes";
            return false;
        }
        bytes.append(buffer, got);
    }
    CloseHandle(file);
    return true;
}

bool RenameOver(const std::string& from, const std::string& to, std::string& why) {
    if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    why = ErrorText(GetLastError());
    return false;
}

bool RenameIfFree(const std::string& from, const std::string& to, bool& taken, std::string& why) {
    taken = false;
    if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    DWORD error = GetLastError();
    taken = Taken(error);
    why = ErrorText(error);
    return false;
}

void RemoveFile(const std::string& path) { DeleteFileW(Wide(path).c_str()); }

bool RemoveFileChecked(const std::string& path, std::string& why) {
    if (DeleteFileW(Wide(path).c_str())) return true;
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
    why = ErrorText(error);
    return false;
}

// Windows keeps who may read a file in its folder's inherited access list.
unsigned NewPacketMode(const std::string&) { return 0600; }

bool KeepModeAndOwner(const std::string&, const std::string&, std::string&) { return true; }

bool ProcessGone(long process) {
    if (process <= 0) return false;
    HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(process));
    if (handle == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
    bool ended = WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
    CloseHandle(handle);
    return ended;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Wide(PathIn(folder, "*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name = Narrow(found.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

long FileAgeSeconds(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data)) return -1;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    auto ticks = [](const FILETIME& time) {
        return static_cast<unsigned long long>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
    };
    unsigned long long made = ticks(data.ftLastWriteTime), at = ticks(now);
    return at > made ? static_cast<long>((at - made) / 10000000ULL) : 0;
}

bool TouchFile(const std::string& path, std::string& why) {
    HANDLE file = CreateFileW(Wide(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        why = ErrorText(GetLastError());
        return false;
    }
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    bool set = SetFileTime(file, nullptr, nullptr, &now) != 0;
    if (!set) why = ErrorText(GetLastError());
    CloseHandle(file);
    return set;
}

bool CheckNetmailFolder(const std::string& folder, std::string& absolute, std::string& why) {
    std::wstring wide = Wide(folder);
    DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        why = ErrorText(GetLastError());
        return false;
    }
    std::wstring full(size, L'\0');
    DWORD got = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    full.resize(got < size ? got : 0);
    DWORD attributes = GetFileAttributesW(full.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        why = ErrorText(GetLastError());
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        why = "not a folder";
        return false;
    }
    std::string resolved = Narrow(full);
    std::string probe = PathIn(resolved, ".vornapp-check-" + std::to_string(NetmailProcessId()) + ".tmp");
    bool taken = false;
    if (WriteNewFile(probe, {}, taken, why)) {
        RemoveFile(probe);
    } else if (!taken) {
        why = "cannot make a file in it: " + why;
        return false;
    }
    absolute = resolved;
    return true;
}

std::string CurrentFolder() {
    DWORD size = GetCurrentDirectoryW(0, nullptr);
    if (size == 0) return {};
    std::wstring path(size, L'\0');
    DWORD got = GetCurrentDirectoryW(size, path.data());
    path.resize(got < size ? got : 0);
    return Narrow(path);
}

std::string PathIn(const std::string& folder, const std::string& name) {
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) return folder + name;
    return folder + '\\' + name;
}

void PauseMilliseconds(int ms) { Sleep(static_cast<DWORD>(ms)); }

// The console's own Ctrl-C handler ends the program on Windows.
bool PauseUnlessStopped(int ms) {
    Sleep(static_cast<DWORD>(ms));
    return true;
}

long NetmailProcessId() { return static_cast<long>(GetCurrentProcessId()); }

uint64_t UnpredictableBits() {
    uint64_t bits = 0;
    try {
        std::random_device device;  // rand_s, the system's random source
        bits = static_cast<uint64_t>(device()) << 32 | device();
    } catch (...) {
        // None: the clock's nanoseconds and the process alone.
    }
    return bits;
}
