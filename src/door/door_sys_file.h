// The DOOR.SYS drop file (the 52-line format; hosts of the older 31-line
// one, or that leave the later lines blank, are read too): the caller on
// standard input and output, whatever port line 1 names.
#pragma once

#include <string_view>

#include "door/door_caller.h"
#include "door/drop_file_lines.h"

// Lines used: 1 the comm port (COM0: local, COMn: a port the host serves),
// 4 the node, 19 the minutes left, 20 the graphics mode (GR ANSI, NG none,
// 7E seven bits), 26 the user record number (the caller's folder), 39
// ANSI in NG mode (Y/N, where the file has it). Every other line is the
// host's business.
bool ParseDoorSys(std::string_view text, DoorCaller& caller, DropProblem& problem);

// Line 1 as DOOR.SYS has it: "COM" and a port number, a colon after it or not.
bool IsDoorSysPortLine(std::string_view line);
