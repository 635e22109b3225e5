#include "app/door_system.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

}  // namespace

bool DoorStandardStreamsOpen() { return IsOpen(STDIN_FILENO) && IsOpen(STDOUT_FILENO); }

bool DoorInputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

bool CheckDoorSocket(int fd, std::string& what) {
    const std::string name = "the comm handle " + std::to_string(fd);
    if (!IsOpen(fd)) {
        what = name + " is not an open descriptor";
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) {
        what = name + " is not a socket";
        return false;
    }
    int type = 0;
    socklen_t length = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM) {
        what = name + " is not a stream socket";
        return false;
    }
    return true;
}

bool EnterCallerFolder(const std::string& record, std::string& what) {
    if (mkdir(record.c_str(), 0700) != 0 && errno != EEXIST) {
        what = "cannot make the caller's folder '" + record + "': " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (stat(record.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        what = "the caller's folder '" + record + "' is not a folder";
        return false;
    }
    if (chdir(record.c_str()) != 0) {
        what = "cannot enter the caller's folder '" + record + "': " + std::strerror(errno);
        return false;
    }
    return true;
}
