// What door mode needs of the system it runs on; POSIX in door_system.cpp,
// Windows in windows/door_system.cpp.
#pragma once

#include <string>

// Both standard input and standard output are open.
bool DoorStandardStreamsOpen();
// Standard input is a terminal (a sysop trying the door at his console),
// which the link then puts in raw mode for the run.
bool DoorInputIsTerminal();
// The link named on line 2 of the drop file: an inherited stream socket.
// Otherwise `what` says why not.
bool CheckDoorSocket(int handle, std::string& what);
// The caller's folder under the working directory, made if missing, and
// made the current directory: the save lands there and nowhere else.
bool EnterCallerFolder(const std::string& record, std::string& what);
