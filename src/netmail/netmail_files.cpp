#include "netmail/netmail_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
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
    return WriteNewFile(path, bytes, 0644, taken, why);
}

bool WriteNewFile(const std::string& path, std::string_view bytes, unsigned mode, bool& taken, std::string& why) {
    taken = false;
    int fd;
    do {
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, static_cast<mode_t>(mode));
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

namespace {

// What a file system says when it has no such call at all (vfat and exfat
// have no hard links; some have no RENAME_NOREPLACE).
bool NotSupported(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP || error == EPERM;
}

}  // namespace

bool RenameIfFree(const std::string& from, const std::string& to, bool& taken, std::string& why) {
    taken = false;
    // A rename that never replaces, where the file system has one.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    int error = errno;
    if (error == EEXIST) {
        taken = true;
        why = ErrorText(error);
        return false;
    }
    if (!NotSupported(error)) {
        why = ErrorText(error);
        return false;
    }
    // A second name for the file, made only if free, then the first one gone.
    if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return true;
    }
    error = errno;
    if (error == EEXIST || !NotSupported(error)) {
        taken = error == EEXIST;
        why = ErrorText(error);
        return false;
    }
    // Neither: the name taken by an empty file made exclusively, then the
    // whole file renamed over it (a plain rename every file system has).
    int fd;
    do {
        fd = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        taken = errno == EEXIST;
        why = ErrorText(errno);
        return false;
    }
    close(fd);
    if (rename(from.c_str(), to.c_str()) != 0) {
        why = ErrorText(errno);
        unlink(to.c_str());
        return false;
    }
    return true;
}

void RemoveFile(const std::string& path) { unlink(path.c_str()); }

bool RemoveFileChecked(const std::string& path, std::string& why) {
    if (unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    why = ErrorText(errno);
    return false;
}

unsigned NewPacketMode(const std::string& folder) {
    struct stat st {};
    // A set-group-ID folder is one whose files are for its group (a tosser
    // run as another user of that group): they get its group's read and
    // write bits too. Either way the umask takes away what it takes away.
    if (stat(folder.c_str(), &st) == 0 && (st.st_mode & S_ISGID) != 0) return 0660;
    return 0600;
}

bool KeepModeAndOwner(const std::string& model, const std::string& path, std::string& why) {
    struct stat st {};
    if (lstat(model.c_str(), &st) != 0) {
        why = ErrorText(errno);
        return false;
    }
    // The owner where this user may give it (root may; a user may give his
    // own group), then the mode, which a change of owner may have cut.
    if (lchown(path.c_str(), st.st_uid, st.st_gid) != 0) {
        if (lchown(path.c_str(), static_cast<uid_t>(-1), st.st_gid) != 0) {
            // Neither: the file stays this user's, of his group.
        }
    }
    if (chmod(path.c_str(), st.st_mode & 07777) != 0) {
        why = ErrorText(errno);
        return false;
    }
    return true;
}

bool ProcessGone(long process) {
    if (process <= 0) return false;
    return kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    return names;
}

long FileAgeSeconds(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return -1;
    time_t now = time(nullptr);
    return now > st.st_mtime ? static_cast<long>(now - st.st_mtime) : 0;
}

bool TouchFile(const std::string& path, std::string& why) {
    int fd;
    do {
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        why = ErrorText(errno);
        return false;
    }
    int failed = futimens(fd, nullptr) == 0 ? 0 : errno;
    close(fd);
    if (failed != 0) {
        why = ErrorText(failed);
        return false;
    }
    return true;
}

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

std::string CurrentFolder() {
    char path[PATH_MAX];
    if (getcwd(path, sizeof path) == nullptr) return {};
    return path;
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

bool PauseUnlessStopped(int ms) {
    int fd = NetmailWakeFd();
    if (fd < 0) {
        PauseMilliseconds(ms);
        return true;
    }
    // The wake-up pipe is readable once a caught signal has come: left
    // readable for the program's loop, which acts on it.
    pollfd wake{fd, POLLIN, 0};
    int ready;
    do ready = poll(&wake, 1, ms);
    while (ready < 0 && errno == EINTR);
    return ready <= 0;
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
