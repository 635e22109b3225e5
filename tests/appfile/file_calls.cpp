/*
 * Takes over the program's file calls through the linker's wrapping: each __wrap_ function may
 * kill the process or report a failure, and otherwise hands on to its __real_ counterpart. The two
 * arming functions set plain globals that the wrappers read, so a test arms them before the save
 * it wants to disturb.
 */
#include "file_calls.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>

extern "C" {
ssize_t __real_write(int handle, const void* bytes, size_t count);
int __real_fsync(int handle);
int __real_rename(const char* from, const char* to);
int __real_close(int handle);
int __real_open(const char* path, int flags, ...);
}

namespace {

int killAt = 0;
int steps = 0;

AfterRename failing = AfterRename::None;
int failWith = 0;
bool renamed = false;

void Step() {
    // Counting runs only while armed. With step 3 and two file writes before a flush, the process
    // dies before the real flush starts; SIGKILL cannot be caught, so no cleanup runs.
    if (killAt > 0 && ++steps == killAt) raise(SIGKILL);
}

// Whether this call is the one to fail; it fails once.
bool Fails(AfterRename call) {
    if (!renamed || failing != call) return false;
    failing = AfterRename::None;
    errno = failWith;
    return true;
}

}  // namespace

void KillAtFileStep(int step) {
    killAt = step;
    steps = 0;
}

void FailAfterRename(AfterRename call, int error) {
    failing = call;
    failWith = error;
    renamed = false;
}

extern "C" {
ssize_t __wrap_write(int handle, const void* bytes, size_t count) {
    // Handles 0 to 2 are the standard streams; counting them would let console output shift the
    // step numbers.
    if (handle > 2) Step();
    return __real_write(handle, bytes, count);
}
int __wrap_fsync(int handle) {
    Step();
    if (Fails(AfterRename::FlushFolder)) return -1;
    return __real_fsync(handle);
}
int __wrap_rename(const char* from, const char* to) {
    Step();
    int result = __real_rename(from, to);
    Step();  // killed right after the rename too
    renamed = renamed || (result == 0 && failing != AfterRename::None);
    return result;
}
int __wrap_close(int handle) {
    if (handle > 2 && Fails(AfterRename::Close)) {
        // The handle is really closed so that it does not leak, and the chosen error is restored
        // because the real close may overwrite errno.
        int error = errno;
        __real_close(handle);
        errno = error;
        return -1;
    }
    return __real_close(handle);
}
int __wrap_open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    if ((flags & O_DIRECTORY) != 0 && Fails(AfterRename::OpenFolder)) return -1;
    return __real_open(path, flags, mode);
}
}
