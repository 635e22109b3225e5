/*
 * Holds one append stream for the process and writes stamped lines to it. OpenDoorLog sets the
 * stream and its printable name, which DoorLog needs later to report a failed write.
 */
#include "door/door_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "door/door_system.h"
#include "door/drop_file_lines.h"

namespace {

std::FILE* logFile = nullptr;
std::string logName;
bool writeFailed = false;

std::string Stamp() {
    std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    char text[64];
    // strftime returns 0 when the text does not fit; the line is then still logged, with "?" for
    // its time.
    if (local == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", local) == 0) return "?";
    return text;
}

// A path that the working directory completes (the sysop's line says which).
bool Relative(const std::string& path) {
    // "logs/door.log" is relative; a leading slash or backslash, or a colon in second place as in
    // "C:", is not.
    if (path.empty() || path[0] == '/' || path[0] == '\\') return false;
    return !(path.size() > 1 && path[1] == ':');
}

}  // namespace

bool OpenDoorLog(const std::string& path, std::string& message) {
    std::string why;
    logFile = OpenForAppending(path, why);
    if (logFile == nullptr) {
        message = "vornapp: cannot write the log " + DropPrintable(path, 200);
        if (Relative(path)) message += " in " + DropPrintable(DoorWorkingDirectory(), 200);
        message += ": " + why;
        return false;
    }
    logName = DropPrintable(path, 200);
    writeFailed = false;
    return true;
}

bool DoorLogOpen() { return logFile != nullptr; }

std::string DoorLogLine(const std::string& stamp, long process, const std::string& text) {
    return stamp + " vornapp[" + std::to_string(process) + "]: " + text + "\n";
}

void DoorLog(const std::string& text) {
    if (logFile == nullptr) return;
    std::string line = DoorLogLine(Stamp(), DoorProcessId(), text);
    // Cleared so that an error left by some earlier call is not reported as this one's; if it is
    // still 0 after a failure, EIO stands in.
    errno = 0;
    bool written = std::fwrite(line.data(), 1, line.size(), logFile) == line.size();
    // The flush comes first in the expression so that it runs even after a short write.
    written = std::fflush(logFile) == 0 && written;
    if (written || writeFailed) return;
    // Said once: the lines after it are lost the same way.
    writeFailed = true;
    int error = errno != 0 ? errno : EIO;
    std::fprintf(stderr, "vornapp: cannot write the log %s: %s; its lines are lost\n", logName.c_str(),
                 std::strerror(error));
    // Later calls still try to write, while writeFailed keeps them silent.
    std::clearerr(logFile);
}
