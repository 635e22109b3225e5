// The sysop's log of door runs (--log FILE): one line appended for each
// run's start and end and for every error, each with the local time and the
// process number, so that the runs of several nodes in one file can be told
// apart. The file is opened once, before the door enters the caller's
// folder. A line is written whole in one write, or not at all: a line the
// disk took only part of (a full disk) is cut back off the file, and when it
// cannot be, the next line starts on a line of its own, as it does after a
// line another door tore; every line a reader sees starts with the time.
#pragma once

#include <string>
#include <string_view>

// Opens `path` for appending (made with the usual permissions when missing),
// never waiting: a FIFO, a device or anything else that is no regular file
// is refused. False and `message`, the line for standard error, when it
// cannot be.
bool OpenDoorLog(const std::string& path, std::string& message);
bool DoorLogOpen();

// One line: "2026-12-24 09:05:01 +0000 vornapp[1234]: TEXT". Nothing when no
// log is open. The first line that cannot be written (a full disk) is said
// once on standard error.
void DoorLog(const std::string& text);

// The line as it is written, for a given time and process (the tests' way
// in): a control character of the text (a line end in a path) as '?', so
// that one call is one line.
std::string DoorLogLine(const std::string& stamp, long process, const std::string& text);

// Text as a line of the log or of standard error may hold it: every control
// character as '?', everything else as it is.
std::string WithoutControls(std::string_view text);
