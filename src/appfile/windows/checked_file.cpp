// The application file through the Windows API. Errors are reported with the
// numbers the same failures have on Linux. The file is named by its full
// path with the \\?\ prefix, so that a first name such as "Con" or "Nul"
// gives a file of that name, as on Linux, and not a device. The new file is
// written beside the old one, flushed, and moved over it with
// MoveFileEx(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH).
#include "appfile/checked_file.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "appfile/save_failure.h"
#include "appfile/windows/windows_error.h"

namespace {

// Different names for the new file before giving up.
constexpr int MostAttempts = 100;
// How long a rename waits for a program that has the old file open (a
// viewer, a virus scanner) to let it go.
constexpr int MoveTries = 20;
constexpr DWORD MovePauseMs = 50;
// The old file's attributes the new one takes over.
constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                 FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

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

// FILE_RENAME_INFO as FileRenameInfoEx takes it: flags in place of the
// replace flag.
struct RenameInformation {
    DWORD Flags;
    HANDLE RootDirectory;
    DWORD FileNameLength;
    WCHAR FileName[1];
};
constexpr DWORD RenameReplaceIfExists = 0x1;  // FILE_RENAME_FLAG_REPLACE_IF_EXISTS
constexpr DWORD RenamePosixSemantics = 0x2;   // FILE_RENAME_FLAG_POSIX_SEMANTICS
// FileRenameInfoEx, which the headers name only for Windows 10 builds.
constexpr auto RenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// The open file renamed to `name`, a full path in the system's own form,
// over a file of that name; false and GetLastError() when it cannot be.
bool RenameOpenFile(HANDLE handle, const std::wstring& name, bool posix) {
    std::string buffer(sizeof(RenameInformation) + name.size() * sizeof(WCHAR), '\0');
    auto* information = reinterpret_cast<RenameInformation*>(buffer.data());
    information->Flags = posix ? RenameReplaceIfExists | RenamePosixSemantics : RenameReplaceIfExists;
    information->RootDirectory = nullptr;
    information->FileNameLength = static_cast<DWORD>(name.size() * sizeof(WCHAR));
    std::memcpy(information->FileName, name.data(), name.size() * sizeof(WCHAR));
    return SetFileInformationByHandle(handle, posix ? RenameInfoEx : FileRenameInfo, information,
                                      static_cast<DWORD>(buffer.size())) != 0;
}

// Drops the new file: the old one stays as it was.
void Abandon(CheckedFile& file) {
    if (file.Handle != -1) CloseHandle(HandleOf(file));
    file.Handle = -1;
    if (!file.Temporary.empty()) DeleteFileW(FullPath(file.Temporary).c_str());
    file.Temporary.clear();
}

[[noreturn]] void Fail(CheckedFile& file, int code, std::string_view step, const std::string& why = {}) {
    Abandon(file);
    SaveFailed(code, step, file.Name, why);
}

[[noreturn]] void FailWindows(CheckedFile& file, DWORD error, std::string_view step) {
    Fail(file, ErrorNumberOfWindowsError(error), step);
}

// What stands at the name: a folder or a link (a reparse point) is kept and
// is an error, as is a read-only file. Returns the attributes to keep, or
// INVALID_FILE_ATTRIBUTES when nothing is there.
DWORD CheckInTheWay(CheckedFile& file, std::string_view step) {
    DWORD attributes = GetFileAttributesW(FullPath(file.Name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) return attributes;
        // What Wine says of a FIFO or a socket of the host's.
        if (error == ERROR_INVALID_PARAMETER)
            Fail(file, 17, step, "something that is no regular file has that name");  // EEXIST
        FailWindows(file, error, step);
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        Fail(file, 40, step, "a link of that name is in the way; it is not followed");  // ELOOP
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        Fail(file, 21, step, "a folder of that name is in the way");  // EISDIR
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) Fail(file, 17, step, "a device of that name is in the way");
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) FailWindows(file, ERROR_ACCESS_DENIED, step);
    return attributes;
}

// A program that has the old file open (a viewer, a virus scanner) keeps
// the rename from replacing it: waited for a moment, then an error.
bool HeldOpen(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
}

}  // namespace

void RewriteChecked(CheckedFile& file, std::string_view name) {
    file.Name = name;
    file.Handle = -1;
    file.Temporary.clear();
    DWORD old = CheckInTheWay(file, "Rewrite");
    DWORD attributes = old == INVALID_FILE_ATTRIBUTES ? FILE_ATTRIBUTE_NORMAL : (old & KeptAttributes);
    if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
    // Written unshared: no other program deletes or changes it meanwhile.
    for (int attempt = 0; attempt < MostAttempts && file.Handle == -1; ++attempt) {
        const std::string temporary = TemporaryName(file.Name, static_cast<long>(GetCurrentProcessId()), attempt);
        HANDLE handle = CreateFileW(FullPath(temporary).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                                    CREATE_NEW, attributes, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            file.Temporary = temporary;
            file.Handle = static_cast<int>(reinterpret_cast<intptr_t>(handle));
            break;
        }
        DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
        FailWindows(file, error, "Rewrite");
    }
    if (file.Handle == -1) Fail(file, 17, "Rewrite");  // EEXIST
}

void WriteChecked(CheckedFile& file, std::string_view text) {
    if (text.empty()) return;
    DWORD written = 0;
    if (!WriteFile(HandleOf(file), text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
        FailWindows(file, GetLastError(), "Write");
    if (written != text.size()) Fail(file, ShortWriteError, "Write");
}

void WriteLineChecked(CheckedFile& file, std::string_view text) {
    std::string line;
    line.reserve(text.size() + 2);
    line += text;
    line += "\r\n";
    WriteChecked(file, line);
}

void CloseChecked(CheckedFile& file) {
    // Whole on the disk before it takes the name.
    if (!FlushFileBuffers(HandleOf(file))) FailWindows(file, GetLastError(), "Close");
    CheckInTheWay(file, "Close");
    HANDLE handle = HandleOf(file);
    // The new name as the system's own path (\??\ in place of \\?\), so that
    // no device name is read into it.
    const std::wstring name = L"\\??\\" + FullPath(file.Name).substr(4);
    // Renamed through its own handle, still unshared: first with POSIX
    // semantics (Windows 10 and later), which replaces an old file that
    // other programs have open too, then as Windows always could.
    bool renamed = RenameOpenFile(handle, name, true);
    DWORD error = ERROR_SUCCESS;
    for (int tries = 1; !renamed; ++tries) {
        renamed = RenameOpenFile(handle, name, false);
        if (renamed) break;
        error = GetLastError();
        if (!HeldOpen(error) || tries == MoveTries) break;
        Sleep(MovePauseMs);
    }
    if (renamed) {
        // The save is done: what fails now is a warning, not a failed save.
        file.Temporary.clear();
        file.Handle = -1;
        if (!CloseHandle(handle)) SaveWarned(ErrorNumberOfWindowsError(GetLastError()), "closing it", file.Name);
        return;
    }
    if (HeldOpen(error)) FailWindows(file, error, "Close");
    // A file system that renames no open file: closed, then moved by name.
    file.Handle = -1;
    if (!CloseHandle(handle)) FailWindows(file, GetLastError(), "Close");
    if (!MoveFileExW(FullPath(file.Temporary).c_str(), FullPath(file.Name).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        FailWindows(file, GetLastError(), "Close");
    file.Temporary.clear();
}

namespace {

// Whether the process of that number still runs (and may be writing the
// file, which it holds unshared, so that it could not be deleted anyway).
bool Running(long long process) {
    if (process < 0 || process > 0xFFFFFFFF) return false;  // no process's number
    HANDLE running = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(process));
    bool alive = running != nullptr && WaitForSingleObject(running, 0) == WAIT_TIMEOUT;
    if (running != nullptr) CloseHandle(running);
    return alive;
}

// Whether a file of an earlier version's name begins as every application
// does: only then is it what a stopped save left, and not a user's.
bool HoldsASave(const std::string& name) {
    HANDLE handle = CreateFileW(FullPath(name).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    char start[SavedFileStart.size()];
    DWORD got = 0;
    bool read = ReadFile(handle, start, sizeof start, &got, nullptr) != 0;
    CloseHandle(handle);
    return read && got == sizeof start && std::string_view(start, sizeof start) == SavedFileStart;
}

}  // namespace

void RemoveStaleSaveFiles() {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(FullPath("*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
        std::string name;
        bool narrow = true;
        for (wchar_t c : std::wstring(found.cFileName)) {
            narrow = narrow && c < 128;
            name += static_cast<char>(c);
        }
        if (!narrow) continue;
        long long process = -1;
        if (IsTemporaryName(name, process)) {
            if (!Running(process)) DeleteFileW(FullPath(name).c_str());
        } else if (IsOldTemporaryName(name)) {
            const size_t number = name.rfind(".APP.") + 5;
            process = std::strtoll(name.c_str() + number, nullptr, 10);
            if (!Running(process) && HoldsASave(name)) DeleteFileW(FullPath(name).c_str());
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}
