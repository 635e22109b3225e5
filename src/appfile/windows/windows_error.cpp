#include "appfile/windows/windows_error.h"

namespace {

// The Linux numbers.
constexpr int NoSuchFile = 2;         // ENOENT
constexpr int InputOutput = 5;        // EIO
constexpr int BadHandle = 9;          // EBADF
constexpr int OutOfMemory = 12;       // ENOMEM
constexpr int Denied = 13;            // EACCES
constexpr int Exists = 17;            // EEXIST
constexpr int NotADirectory = 20;     // ENOTDIR
constexpr int IsADirectory = 21;      // EISDIR
constexpr int Invalid = 22;           // EINVAL
constexpr int TooManyOpen = 24;       // EMFILE
constexpr int TooLarge = 27;          // EFBIG
constexpr int NoSpace = 28;           // ENOSPC
constexpr int ReadOnlyDisk = 30;      // EROFS
constexpr int NameTooLong = 36;       // ENAMETOOLONG

struct Mapping {
    uint32_t Windows;
    int Linux;
};

// The Windows codes (winerror.h) that creating, writing and closing a file
// can end with.
constexpr Mapping Mappings[] = {
    {2, NoSuchFile},      // ERROR_FILE_NOT_FOUND
    {3, NoSuchFile},      // ERROR_PATH_NOT_FOUND: the directory is gone
    {4, TooManyOpen},     // ERROR_TOO_MANY_OPEN_FILES
    {5, Denied},          // ERROR_ACCESS_DENIED
    {6, BadHandle},       // ERROR_INVALID_HANDLE
    {8, OutOfMemory},     // ERROR_NOT_ENOUGH_MEMORY
    {14, OutOfMemory},    // ERROR_OUTOFMEMORY
    {15, NoSuchFile},     // ERROR_INVALID_DRIVE
    {19, ReadOnlyDisk},   // ERROR_WRITE_PROTECT
    {21, InputOutput},    // ERROR_NOT_READY
    {23, InputOutput},    // ERROR_CRC
    {29, InputOutput},    // ERROR_WRITE_FAULT
    {31, InputOutput},    // ERROR_GEN_FAILURE
    {32, Denied},         // ERROR_SHARING_VIOLATION: another program holds it
    {33, Denied},         // ERROR_LOCK_VIOLATION
    {39, NoSpace},        // ERROR_HANDLE_DISK_FULL
    {53, NoSuchFile},     // ERROR_BAD_NETPATH
    {67, NoSuchFile},     // ERROR_BAD_NET_NAME
    {80, Exists},         // ERROR_FILE_EXISTS
    {112, NoSpace},       // ERROR_DISK_FULL
    {123, Invalid},       // ERROR_INVALID_NAME
    {161, NoSuchFile},    // ERROR_BAD_PATHNAME
    {183, Exists},        // ERROR_ALREADY_EXISTS
    {206, NameTooLong},   // ERROR_FILENAME_EXCED_RANGE
    {223, TooLarge},      // ERROR_FILE_TOO_LARGE
    {267, NotADirectory}, // ERROR_DIRECTORY
    {1117, InputOutput},  // ERROR_IO_DEVICE
    {1392, InputOutput},  // ERROR_FILE_CORRUPT
};

}  // namespace

int ErrorNumberOfWindowsError(uint32_t windowsError, bool fileIsDirectory) {
    if (windowsError == 5 && fileIsDirectory) return IsADirectory;
    for (const Mapping& m : Mappings)
        if (m.Windows == windowsError) return m.Linux;
    return InputOutput;  // a failure Linux has no closer number for
}
