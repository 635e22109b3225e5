// The DOOR32.SYS drop file a BBS writes for a door: eleven lines, CR LF or
// LF at their ends, anything after the eleventh ignored. Every line is
// checked here; nothing in the file is trusted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/door_caller.h"
#include "door/drop_file_lines.h"

enum class DoorCommType : uint8_t { Local = 0, Serial = 1, Telnet = 2 };

struct Door32Info {
    DoorCommType CommType = DoorCommType::Local;  // line 1
    // Line 2 as it stands: the socket's number for comm type 2; not used
    // for a caller on standard input and output, where hosts write 0, -1
    // or a handle of their own.
    std::string CommHandle;
    long BaudRate = 0;        // line 3
    std::string BbsSoftware;  // line 4
    // Line 5, digits only, without leading zeros ("0" for zero): safe as a
    // folder name.
    std::string UserRecord;
    std::string RealName;   // line 6
    std::string UserHandle; // line 7
    long SecurityLevel = 0; // line 8
    long MinutesLeft = 0;   // line 9
    int Emulation = 1;      // line 10: 0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 max graphics
    long Node = 0;          // line 11
};

// Reads the drop file's text (only as much as the eleven lines need is
// looked at). False with `problem` filled in when a line is missing, too
// long, or not what the format has there.
bool ParseDoor32(std::string_view text, Door32Info& info, DropProblem& problem);

// The caller the file describes, with every refusal that is the format's:
// a serial port, plain ASCII, and for comm type 2 without `stdio` a line 2
// that does not name a connected stream socket.
bool Door32Caller(const Door32Info& info, bool stdio, DoorCaller& caller, DropProblem& problem);
