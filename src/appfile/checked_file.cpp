#include "appfile/checked_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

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

}  // namespace

void RewriteChecked(CheckedFile& file, std::string_view name) {
    file.Name = name;
    int handle;
    do {
        handle = open(file.Name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (handle < 0 && errno == EINTR);
    if (handle < 0) FileError(errno, "Rewrite", file);
    file.Handle = handle;
}

void WriteChecked(CheckedFile& file, std::string_view text) {
    if (text.empty()) return;
    ssize_t written;
    do {
        written = write(file.Handle, text.data(), text.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0) FileError(errno, "Write", file);
    if (static_cast<size_t>(written) != text.size()) FileError(ShortWriteError, "Write", file);
}

void WriteLineChecked(CheckedFile& file, std::string_view text) {
    std::string line;
    line.reserve(text.size() + 2);
    line += text;
    line += "\r\n";
    WriteChecked(file, line);
}

void CloseChecked(CheckedFile& file) {
    // Not retried on EINTR: on Linux the handle is gone either way.
    int handle = file.Handle;
    file.Handle = -1;
    if (close(handle) != 0) FileError(errno, "Close", file);
}
