// What door mode needs of the system it runs on; POSIX in door_system.cpp,
// Windows in windows/door_system.cpp.
#pragma once

#include <cstdint>
#include <string>

// Both standard input and standard output are open.
bool DoorStandardStreamsOpen();
// Standard input is a terminal (a sysop trying the door at his console),
// which the link then puts in raw mode for the run.
bool DoorInputIsTerminal();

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
// At the door's end: back in the working directory, and the caller's folder
// removed if it holds nothing (one that holds anything is never touched).
void LeaveCallerFolder();

// The process's number, for the sysop's log.
long DoorProcessId();
