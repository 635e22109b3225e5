#include "appfile/checked_file.h"

#include <fcntl.h>
#include <sys/stat.h>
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

// Waits for the whole file, exclusively, for as long as this handle stays
// open: a lock of the open file description, which a lock taken through
// the older POSIX call (Wine's, for one) also respects. Returns 0, or the
// error; a file system that keeps no locks is written unlocked, as before.
int LockWhole(int handle) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    whole.l_start = 0;
    whole.l_len = 0;  // to the end, however long the file grows
    int result;
#ifdef F_OFD_SETLKW
    do {
        result = fcntl(handle, F_OFD_SETLKW, &whole);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return 0;
    if (errno != EINVAL) return errno == ENOLCK || errno == EOPNOTSUPP ? 0 : errno;
    // A kernel older than these locks.
#endif
    do {
        result = fcntl(handle, F_SETLKW, &whole);
    } while (result != 0 && errno == EINTR);
    if (result == 0 || errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL) return 0;
    return errno;
}

}  // namespace

void RewriteChecked(CheckedFile& file, std::string_view name) {
    file.Name = name;
    // Opened without emptying it, so that another save of the same file,
    // still writing, keeps its whole content until it has closed it.
    int handle;
    do {
        handle = open(file.Name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    } while (handle < 0 && errno == EINTR);
    if (handle < 0) FileError(errno, "Rewrite", file);
    // Then emptied once the lock is ours: the file ends as one save's whole
    // content, never as one written over the other. A device (a link to
    // one) has nothing to empty, as with O_TRUNC.
    struct stat status {};
    int failed = LockWhole(handle);
    if (failed == 0 && fstat(handle, &status) != 0) failed = errno;
    if (failed == 0 && S_ISREG(status.st_mode) && ftruncate(handle, 0) != 0) failed = errno;
    if (failed != 0) {
        close(handle);
        FileError(failed, "Rewrite", file);
    }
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
