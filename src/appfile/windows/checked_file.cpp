// The application file through the Windows API. Errors are reported with the
// numbers the same failures have on Linux. The file is named by its full
// path with the \\?\ prefix, so that a first name such as "Con" or "Nul"
// gives a file of that name, as on Linux, and not a device.
#include "appfile/checked_file.h"

#include <windows.h>

#include <cstdint>
#include <string>

#include "appfile/windows/windows_error.h"
#include "console/console.h"

namespace {

// The number reported when a write puts fewer bytes on the disk than it was given.
constexpr int ShortWriteError = 101;

[[noreturn]] void FileError(int code, std::string_view step, const CheckedFile& file) {
    std::string location{step};
    location += '(';
    location += file.Name;
    location += ')';
    RuntimeError(code, location);
}

// 64-bit Windows keeps handles within 32 bits so that they can be passed to
// 32-bit programs; sign extension gives the handle back.
HANDLE HandleOf(const CheckedFile& file) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(file.Handle)); }

std::wstring Wide(const std::string& bytes, UINT codePage) {
    if (bytes.empty()) return {};
    int length = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), length);
    return wide;
}

// \\?\ + the current directory + the name, the name taken as code page 437
// (the characters the program shows it in).
std::wstring FullPath(const std::string& name) {
    std::wstring directory;
    DWORD size = GetCurrentDirectoryW(0, nullptr);
    if (size > 0) {
        directory.resize(size);
        DWORD got = GetCurrentDirectoryW(size, directory.data());
        directory.resize(got < size ? got : 0);
    }
    std::wstring path;
    if (directory.rfind(L"\\\\?\\", 0) == 0)
        path = directory;
    else if (directory.rfind(L"\\\\", 0) == 0)
        path = L"\\\\?\\UNC\\" + directory.substr(2);
    else
        path = L"\\\\?\\" + directory;
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    return path + Wide(name, 437);
}

bool IsDirectory(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

void RewriteChecked(CheckedFile& file, std::string_view name) {
    file.Name = name;
    const std::wstring path = FullPath(file.Name);
    // Opened or created, then emptied: an existing file keeps its attributes
    // (a hidden one stays hidden) as an existing file does on Linux.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        FileError(ErrorNumberOfWindowsError(error, IsDirectory(path)), "Rewrite", file);
    }
    // Emptied only once the whole file is ours: another save of it that is
    // still writing keeps it until it has closed it, and this one waits
    // for that, so that the file ends as one save's whole content.
    OVERLAPPED whole{};
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
        DWORD error = GetLastError();
        // A file system that keeps no locks is written unlocked, as before.
        if (error != ERROR_NOT_SUPPORTED && error != ERROR_INVALID_FUNCTION) {
            CloseHandle(handle);
            FileError(ErrorNumberOfWindowsError(error), "Rewrite", file);
        }
    }
    if (!SetEndOfFile(handle)) {
        DWORD error = GetLastError();
        CloseHandle(handle);
        FileError(ErrorNumberOfWindowsError(error), "Rewrite", file);
    }
    file.Handle = static_cast<int>(reinterpret_cast<intptr_t>(handle));
}

void WriteChecked(CheckedFile& file, std::string_view text) {
    if (text.empty()) return;
    DWORD written = 0;
    if (!WriteFile(HandleOf(file), text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
        FileError(ErrorNumberOfWindowsError(GetLastError()), "Write", file);
    if (written != text.size()) FileError(ShortWriteError, "Write", file);
}

void WriteLineChecked(CheckedFile& file, std::string_view text) {
    std::string line;
    line.reserve(text.size() + 2);
    line += text;
    line += "\r\n";
    WriteChecked(file, line);
}

// Closing the handle gives up the lock.
void CloseChecked(CheckedFile& file) {
    HANDLE handle = HandleOf(file);
    file.Handle = -1;
    if (!CloseHandle(handle)) FileError(ErrorNumberOfWindowsError(GetLastError()), "Close", file);
}
