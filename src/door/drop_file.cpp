#include "door/drop_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <vector>

#include "door/door32_file.h"
#include "door/door_sys_file.h"
#include "door/dorinfo_file.h"
#include "door/drop_file_lines.h"

namespace {

// The longest format's lines and their ends: more is never needed.
constexpr size_t ReadLimit = DropFileMostLines * (DropFileMaxLineBytes + 2);

#ifdef _WIN32
// Bytes as they are (no line-end or end-of-file translation).
constexpr int ReadFlags = O_RDONLY | O_BINARY;
#else
// Non-blocking: a FIFO put in the file's place must not hang the door.
constexpr int ReadFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
#endif

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return upper;
}

std::string_view BaseName(std::string_view path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view LineOf(std::string_view text, int wanted) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    for (int n = 1; n < wanted; ++n) {
        size_t end = text.find('\n');
        if (end == std::string_view::npos) return {};
        text.remove_prefix(end + 1);
    }
    std::string_view line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return TrimBlanks(line);
}

// DORINFOn.DEF names its node in its name: DORINFO1.DEF is node 1's.
long DorinfoNode(std::string_view path) {
    const std::string name = Upper(BaseName(path));
    if (name.size() == 12 && name.compare(0, 7, "DORINFO") == 0 && name[7] >= '1' && name[7] <= '9')
        return name[7] - '0';
    return -1;
}

}  // namespace

bool ReadDropFileText(const std::string& path, std::string& text, std::string& message) {
    int fd;
    do {
        fd = open(path.c_str(), ReadFlags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        message = DropFileMessage(path, {0, std::string("cannot read the drop file: ") + std::strerror(errno)});
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        message = DropFileMessage(path, {0, "cannot read the drop file: it is not a regular file"});
        return false;
    }
    text.clear();
    char buffer[4096];
    while (text.size() <= ReadLimit) {
        auto n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            close(fd);
            message = DropFileMessage(path, {0, std::string("cannot read the drop file: ") + std::strerror(error)});
            return false;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

std::optional<DropFileKind> RecogniseDropFile(std::string_view path, std::string_view text) {
    const std::string name = Upper(BaseName(path));
    if (name == "DOOR32.SYS") return DropFileKind::Door32;
    if (name == "DOOR.SYS") return DropFileKind::DoorSys;
    if (name.size() == 12 && name.compare(0, 7, "DORINFO") == 0 && name.compare(8, 4, ".DEF") == 0)
        return DropFileKind::Dorinfo;
    std::string_view first = LineOf(text, 1);
    if (first == "0" || first == "1" || first == "2") return DropFileKind::Door32;
    if (IsDoorSysPortLine(first)) return DropFileKind::DoorSys;
    std::string_view port = LineOf(text, 4);
    if (IsDoorSysPortLine(port) || port == "0") return DropFileKind::Dorinfo;
    return std::nullopt;
}

bool ReadDropFile(const std::string& path, std::optional<DropFileKind> kind, bool stdio, DoorCaller& caller,
                  std::string& message) {
    std::string text;
    if (!ReadDropFileText(path, text, message)) return false;
    if (!kind) kind = RecogniseDropFile(path, text);
    if (!kind) {
        message = DropFileMessage(path, {0, "not a drop file vornapp reads: neither its name nor its first lines are "
                                            "those of DOOR32.SYS, DOOR.SYS or DORINFO1.DEF"});
        return false;
    }
    DropProblem problem;
    bool read = false;
    switch (*kind) {
    case DropFileKind::Door32: {
        Door32Info info;
        read = ParseDoor32(text, info, problem) && Door32Caller(info, stdio, caller, problem);
        break;
    }
    case DropFileKind::DoorSys:
        read = ParseDoorSys(text, caller, problem);
        break;
    case DropFileKind::Dorinfo:
        read = ParseDorinfo(text, caller, problem);
        if (read && caller.Node < 0) caller.Node = DorinfoNode(path);
        break;
    }
    if (!read) message = DropFileMessage(path, problem);
    return read;
}
