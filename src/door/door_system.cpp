#include "door/door_system.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

// The working directory the caller's folder was made in, and the folder.
std::string workingDirectory;
std::string callerFolder;

}  // namespace

bool DoorStandardStreamsOpen() { return IsOpen(STDIN_FILENO) && IsOpen(STDOUT_FILENO); }

bool DoorInputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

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

std::string DoorWorkingDirectory() {
    char here[PATH_MAX];
    return getcwd(here, sizeof here) == nullptr ? std::string() : std::string(here);
}

bool EnterCallerFolder(const std::string& folder, std::string& what) {
    const std::string here = DoorWorkingDirectory();
    if (here.empty()) {
        what = std::string("cannot tell the working directory: ") + std::strerror(errno);
        return false;
    }
    const std::string named = "the caller's folder '" + folder + "' in " + here;
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        what = "cannot make " + named + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        what = named + " is not a folder";
        return false;
    }
    if (chdir(folder.c_str()) != 0) {
        what = "cannot enter " + named + ": " + std::strerror(errno);
        return false;
    }
    workingDirectory = here;
    callerFolder = folder;
    return true;
}

void LeaveCallerFolder() {
    if (callerFolder.empty()) return;
    if (chdir(workingDirectory.c_str()) != 0) return;
    // rmdir removes only an empty folder, and never follows a link.
    if (rmdir(callerFolder.c_str()) != 0) {
        // Not empty (the caller's application is there) or not ours to
        // remove: it stays as it is.
    }
    callerFolder.clear();
}

long DoorProcessId() { return static_cast<long>(getpid()); }
