// The DOOR32.SYS drop file a BBS writes for a door: eleven lines, CR LF or
// LF at their ends, anything after the eleventh ignored. Every line is
// checked here; nothing in the file is trusted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class DoorCommType : uint8_t { Local = 0, Serial = 1, Telnet = 2 };

struct Door32Info {
    DoorCommType CommType = DoorCommType::Local;  // line 1
    int CommHandle = 0;                            // line 2: the socket's descriptor
    long BaudRate = 0;                             // line 3
    std::string BbsSoftware;                       // line 4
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

// The limits on what is read: a line longer than this is refused.
constexpr size_t Door32MaxLineBytes = 512;

// What is wrong with a drop file: the line (0 for the file as a whole) and
// what is wrong with it, as a sentence fragment ("the comm type must be ...").
struct Door32Problem {
    int Line = 0;
    std::string What;
};

// Reads the drop file's text (the bytes of the file; only as much as the
// eleven lines need is looked at). False with `problem` filled in when a
// line is missing, too long, or not what the format has there.
bool ParseDoor32(std::string_view text, Door32Info& info, Door32Problem& problem);

// Reads and parses the file at `path`. On failure: false, and `message` is
// the whole line for standard error ("vornapp: DOOR32.SYS line 5: ...").
bool ReadDoor32File(const std::string& path, Door32Info& info, std::string& message);

// The message for a problem with the file at `path`, as ReadDoor32File
// words it (for checks made later, such as the comm handle's).
std::string Door32Message(const std::string& path, const Door32Problem& problem);
