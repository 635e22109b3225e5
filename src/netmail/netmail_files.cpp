#include "netmail/netmail_files.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

std::string ErrorText(int error) { return std::strerror(error); }

}  // namespace

bool WriteNewFile(const std::string& path, std::string_view bytes, bool& taken, std::string& why) {
    taken = false;
    int fd;
    do {
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        taken = errno == EEXIST;
        why = ErrorText(errno);
        return false;
    }
    int failed = 0;
    size_t done = 0;
    while (failed == 0 && done < bytes.size()) {
        ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) failed = errno;
        else if (wrote == 0) failed = ENOSPC;
        else done += static_cast<size_t>(wrote);
    }
    if (failed == 0 && fsync(fd) != 0 && errno != EINVAL && errno != EROFS) failed = errno;
    if (close(fd) != 0 && failed == 0 && errno != EINTR) failed = errno;
    if (failed != 0) {
        unlink(path.c_str());
        why = ErrorText(failed);
        return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& path, size_t most, std::string& bytes, bool& missing, std::string& why) {
    missing = false;
    bytes.clear();
    int fd;
    do {
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        missing = errno == ENOENT;
        why = ErrorText(errno);
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        why = "not a plain file";
        return false;
    }
    char buffer[65536];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            why = ErrorText(errno);
            close(fd);
            return false;
        }
        if (got == 0) break;
        if (bytes.size() + static_cast<size_t>(got) > most) {
            close(fd);
            why = "longer than " + std::to_string(most) + " bytes";
            return false;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    return true;
}

bool RenameOver(const std::string& from, const std::string& to, std::string& why) {
    if (rename(from.c_str(), to.c_str()) == 0) return true;
    why = ErrorText(errno);
    return false;
}

bool RenameIfFree(const std::string& from, const std::string& to, bool& taken, std::string& why) {
    taken = false;
    // A second name for the file, made only if free, then the first one gone.
    if (link(from.c_str(), to.c_str()) != 0) {
        taken = errno == EEXIST;
        why = ErrorText(errno);
        return false;
    }
    unlink(from.c_str());
    return true;
}

void RemoveFile(const std::string& path) { unlink(path.c_str()); }

bool CheckNetmailFolder(const std::string& folder, std::string& absolute, std::string& why) {
    char resolved[PATH_MAX];
    if (realpath(folder.c_str(), resolved) == nullptr) {
        why = ErrorText(errno);
        return false;
    }
    struct stat st {};
    if (stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode)) {
        why = "not a folder";
        return false;
    }
    std::string probe = PathIn(resolved, ".vornapp-check-" + std::to_string(NetmailProcessId()) + ".tmp");
    bool taken = false;
    if (!WriteNewFile(probe, {}, taken, why)) {
        if (!taken) {
            why = "cannot make a file in it: " + why;
            return false;
        }
    } else {
        unlink(probe.c_str());
    }
    absolute = resolved;
    return true;
}

std::string PathIn(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + '/' + name;
}

void PauseMilliseconds(int ms) {
    timespec wait{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

long NetmailProcessId() { return static_cast<long>(getpid()); }

uint64_t UnpredictableBits() {
    uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits)) return bits;
    // A kernel without getrandom, or its pool not ready yet so early after
    // boot: std::random_device (itself /dev/urandom or the CPU's own).
    try {
        std::random_device device;
        bits = static_cast<uint64_t>(device()) << 32 | device();
    } catch (...) {
        // None at all: the clock's nanoseconds and the process alone.
    }
    return bits;
}
