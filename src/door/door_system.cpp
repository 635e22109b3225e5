#include "door/door_system.h"

#include "door/door_folder.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

// The working directory the caller's folder was made in, and the folder.
std::string workingDirectory;
std::string callerFolder;
std::string leaving;
// The caller's folder, open (and locked shared) for the whole run.
int folderHandle = -1;
// This run made the folder: only then may its end remove it.
bool folderMade = false;

}  // namespace

bool DoorStandardStreamsOpen() { return IsOpen(STDIN_FILENO) && IsOpen(STDOUT_FILENO); }

bool DoorInputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

bool DoorErrorIsCallersScreen(int linkFd) {
    struct stat error {}, link {};
    if (fstat(STDERR_FILENO, &error) != 0 || fstat(linkFd, &link) != 0) return false;
    if (error.st_dev != link.st_dev || error.st_ino != link.st_ino) return false;
    // A terminal, a pipe or a socket: one the caller is on (a regular file
    // shared by both would be an odd log, but no screen).
    return !S_ISREG(error.st_mode);
}

void DoorSilenceStandardError() {
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    std::fflush(stderr);
    if (null != STDERR_FILENO) {
        dup2(null, STDERR_FILENO);
        close(null);
    }
}

DoorSocketState CheckDoorSocket(int fd) {
    if (fd < 0 || !IsOpen(fd)) return DoorSocketState::NotOpen;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return DoorSocketState::NotSocket;
    int type = 0;
    socklen_t length = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM)
        return DoorSocketState::NotStream;
    // A listening or unconnected socket, or one whose peer has gone before
    // the door started, has no peer address.
    sockaddr_storage peer {};
    socklen_t peerLength = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) return DoorSocketState::NotConnected;
    return DoorSocketState::Connected;
}

namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

// Makes the folder if missing and opens it, refusing a link, anything that
// is no folder, and a folder another user owns. While the door runs it holds
// a shared lock on it, which a door ending takes alone before it removes the
// folder: the folder never goes from under another door of the same caller.
FolderTry TryCallerFolder(const std::string& folder, const std::string& shown, bool lastTry, std::string& what) {
    if (mkdir(folder.c_str(), 0700) == 0)
        folderMade = true;
    else if (errno != EEXIST) {
        what = "cannot make " + shown + ": " + std::strerror(errno);
        return FolderTry::Refused;
    }
    int handle = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0) {
        int error = errno;
        struct stat named {};
        if (error == ENOENT) return FolderTry::Again;  // removed again at once by a door ending
        if (lstat(folder.c_str(), &named) == 0 && S_ISLNK(named.st_mode))
            what = shown + " is a symbolic link, which the door does not follow";
        else if (error == ENOTDIR)
            what = shown + " is not a folder";
        else
            what = "cannot enter " + shown + ": " + std::strerror(error);
        return FolderTry::Refused;
    }
    struct stat opened {};
    if (fstat(handle, &opened) != 0 || opened.st_uid != geteuid()) {
        close(handle);
        what = shown + " belongs to another user (uid " +
               std::to_string(static_cast<long>(opened.st_uid)) + "), not to the door's";
        return FolderTry::Refused;
    }
    // Held alone: a door ending is removing it. On the last try, or where
    // the file system keeps no such locks, the door goes on without one
    // (and then never removes the folder).
    if (flock(handle, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK && !lastTry) {
        close(handle);
        return FolderTry::Again;
    }
    // Still the folder of that name, not one removed while this start opened it.
    struct stat named {};
    if (lstat(folder.c_str(), &named) != 0 || !SameFile(named, opened)) {
        close(handle);
        return FolderTry::Again;
    }
    if (fchdir(handle) != 0) {
        what = "cannot enter " + shown + ": " + std::strerror(errno);
        close(handle);
        return FolderTry::Refused;
    }
    if (folderHandle >= 0) close(folderHandle);
    folderHandle = handle;
    return FolderTry::Entered;
}

std::string DoorWorkingDirectory() {
    char here[PATH_MAX];
    return getcwd(here, sizeof here) == nullptr ? std::string() : std::string(here);
}

bool EnterCallerFolder(const std::string& folder, std::string& what) {
    folderMade = false;
    const std::string here = DoorWorkingDirectory();
    if (here.empty()) {
        what = std::string("cannot tell the working directory: ") + std::strerror(errno);
        return false;
    }
    if (!OpenCallerFolder(folder, CallerFolderNamed(folder, here), what)) return false;
    workingDirectory = here;
    callerFolder = folder;
    return true;
}

bool RemakeCallerFolder() {
    if (callerFolder.empty() || chdir(workingDirectory.c_str()) != 0) return false;
    if (folderHandle >= 0) close(folderHandle);
    folderHandle = -1;
    std::string unused;
    return OpenCallerFolder(callerFolder, CallerFolderNamed(callerFolder, workingDirectory), unused);
}

void LeaveCallerFolder() {
    if (callerFolder.empty()) return;
    int handle = folderHandle;
    folderHandle = -1;
    callerFolder.swap(leaving);
    // Only a folder this run made: one that was there before it started
    // (an earlier call's, or one that is no caller's at all) stays.
    if (chdir(workingDirectory.c_str()) == 0 && handle >= 0 && folderMade &&
        flock(handle, LOCK_EX | LOCK_NB) == 0) {
        // No other door of this caller is in it. rmdir removes only an
        // empty folder (one that holds the application stays) and never
        // follows a link.
        struct stat named {}, opened {};
        if (lstat(leaving.c_str(), &named) == 0 && fstat(handle, &opened) == 0 && SameFile(named, opened))
            rmdir(leaving.c_str());
    }
    if (handle >= 0) close(handle);
    leaving.clear();
}

namespace {

std::string NotRegular(const struct stat& found) {
    if (S_ISFIFO(found.st_mode)) return "it is a FIFO, not a regular file";
    if (S_ISCHR(found.st_mode) || S_ISBLK(found.st_mode)) return "it is a device, not a regular file";
    if (S_ISDIR(found.st_mode)) return "it is a folder, not a regular file";
    return "it is not a regular file";
}

}  // namespace

std::FILE* OpenForAppending(const std::string& path, std::string& why) {
    int handle;
    do {
        handle = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    } while (handle < 0 && errno == EINTR);
    struct stat opened {};
    if (handle < 0) {
        // A FIFO nobody reads is refused by the open itself (ENXIO).
        int error = errno;
        why = stat(path.c_str(), &opened) == 0 && !S_ISREG(opened.st_mode) ? NotRegular(opened) : std::strerror(error);
        return nullptr;
    }
    if (fstat(handle, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        why = NotRegular(opened);
        close(handle);
        return nullptr;
    }
    // The same file readable too where it may be, so that a line torn at
    // its end can be seen; written to only at its end either way.
    int readable = open(path.c_str(), O_RDWR | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat again {};
    if (readable >= 0 && fstat(readable, &again) == 0 && SameFile(again, opened)) {
        close(handle);
        handle = readable;
    } else if (readable >= 0) {
        close(readable);
    }
    std::FILE* file = fdopen(handle, "a");
    if (file == nullptr) {
        why = std::strerror(errno);
        close(handle);
    }
    return file;
}

long AppendOnce(std::FILE* file, const std::string& line) {
    ssize_t written;
    do {
        written = write(fileno(file), line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    return static_cast<long>(written);
}

bool CutBackTornWrite(std::FILE* file, long written) {
    const int handle = fileno(file);
    // After a write at the end the offset is where that write ended.
    const off_t end = lseek(handle, 0, SEEK_CUR);
    struct stat now {};
    if (end < written || fstat(handle, &now) != 0 || now.st_size != end) return false;
    return ftruncate(handle, end - written) == 0;
}

bool EndsMidLine(std::FILE* file) {
    const int handle = fileno(file);
    struct stat now {};
    if (fstat(handle, &now) != 0 || now.st_size == 0) return false;
    char last = '\n';
    return pread(handle, &last, 1, now.st_size - 1) == 1 && last != '\n';
}

long DoorProcessId() { return static_cast<long>(getpid()); }
