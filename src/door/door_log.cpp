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
// A part of a line of this door's stays at the file's end.
bool torn = false;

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
    torn = false;
    return true;
}

bool DoorLogOpen() { return logFile != nullptr; }

std::string WithoutControls(std::string_view text) {
    std::string shown{text};
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return shown;
}

std::string DoorLogLine(const std::string& stamp, long process, const std::string& text) {
    return stamp + " vornapp[" + std::to_string(process) + "]: " + WithoutControls(text) + "\n";
}

void DoorLog(const std::string& text) {
    if (logFile == nullptr) return;
    std::string line = DoorLogLine(Stamp(), DoorProcessId(), text);
    // After a torn line (this door's, or another's at the end of the file)
    // this one starts on a line of its own.
    if (torn || EndsMidLine(logFile)) line.insert(0, 1, '\n');
    errno = 0;
    const long written = AppendOnce(logFile, line);
    if (written == static_cast<long>(line.size())) {
        torn = false;
        return;
    }
    int error = errno != 0 ? errno : ENOSPC;
    if (written > 0) torn = !CutBackTornWrite(logFile, written) || torn;
    if (writeFailed) return;
    // Said once: the lines after it are lost the same way.
    writeFailed = true;
    std::fprintf(stderr, "vornapp: cannot write the log %s: %s; its lines are lost\n", logName.c_str(),
                 std::strerror(error));
}
