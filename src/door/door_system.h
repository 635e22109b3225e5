// What door mode needs of the system it runs on; POSIX in door_system.cpp,
// Windows in windows/door_system.cpp.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Both standard input and standard output are open.
bool DoorStandardStreamsOpen();
// Standard input is a terminal (a sysop trying the door at his console),
// which the link then puts in raw mode for the run.
bool DoorInputIsTerminal();
// Standard error is the caller's screen: the same terminal, pipe or socket
// as the link's descriptor (as a host that gives the door one terminal for
// all three streams makes it). Its lines then go to the log alone: the
// door's standard error is sent where nobody sees it.
bool DoorErrorIsCallersScreen(int linkFd);
void DoorSilenceStandardError();

// What the handle on line 2 of a DOOR32.SYS file is.
enum class DoorSocketState : uint8_t {
    Connected,     // a stream socket with a caller on the other end: the link
    NotOpen,       // no open descriptor (or handle) of that number
    NotSocket,     // open, but a file, a pipe or a terminal
    NotStream,     // a datagram socket
    NotConnected,  // a stream socket with nobody on it (unconnected, listening, closed)
    NoSockets,     // the system's sockets cannot be used at all
};
DoorSocketState CheckDoorSocket(int handle);

// The working directory; empty when it cannot be told.
std::string DoorWorkingDirectory();

// The caller's folder under the working directory, made if missing, and
// made the current directory: the save lands there and nowhere else.
bool EnterCallerFolder(const std::string& folder, std::string& what);
// A link there, anything that is no folder, or (POSIX) a folder another
// user owns is refused; a folder another door of the same caller is making
// or leaving at that moment is waited for briefly, never without bound.
// When the folder went while the door runs: made and entered again.
bool RemakeCallerFolder();
// At the door's end: back in the working directory, and the caller's folder
// removed if it holds nothing and no other door of the same caller is in it
// (one that holds anything is never touched).
void LeaveCallerFolder();

// Opens a regular file for appending (made when missing), without ever
// waiting: a FIFO, a device or anything else that is no regular file is
// refused. Null and `why` (the system's words) when it cannot be.
std::FILE* OpenForAppending(const std::string& path, std::string& why);
// One write of the line at the file's end, past stdio's buffer (on Windows
// each "\n" as "\r\n", as the file's text mode writes it): how many bytes
// the system took, -1 and errno when it took none.
long AppendOnce(std::FILE* file, const std::string& line);
// After a write the system took only `written` bytes of: those bytes cut
// off the file's end again, when nothing was appended after them. False
// when they cannot be (they stay; the next line then starts with a line end).
bool CutBackTornWrite(std::FILE* file, long written);
// Whether the file's last byte is no line end (a line another program
// tore); false when it cannot be told.
bool EndsMidLine(std::FILE* file);

// The process's number, for the sysop's log.
long DoorProcessId();
