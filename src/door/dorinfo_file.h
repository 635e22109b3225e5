// The DORINFOn.DEF drop file (RBBS and the hosts after it): thirteen lines,
// the last of which some hosts leave out. It has no user record number:
// the caller's folder is his name made safe. The caller is on standard
// input and output.
#pragma once

#include <string_view>

#include "door/door_caller.h"
#include "door/drop_file_lines.h"

// Lines used: 7 and 8 the caller's first and last name, 10 the emulation
// (0 plain text, 1 ANSI, 2 ANSI colour), 12 the minutes left. Line 4 (the
// port: COMn, or 0 at the console) must look like one.
bool ParseDorinfo(std::string_view text, DoorCaller& caller, DropProblem& problem);
