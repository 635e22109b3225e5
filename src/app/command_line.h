// What the program was asked to do on its command line.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "hub/hub_command.h"

enum class ProgramAction { Run, Help, Version };

struct CommandLine {
    ProgramAction Action = ProgramAction::Run;
    // Speak code page 437 and ANSI-BBS to the terminal instead of terminfo.
    bool AnsiBbs = false;
    // Door mode: the drop file that describes the caller; with --door32 a
    // DOOR32.SYS file whatever its name, with --dropfile any format vornapp
    // reads, told by its name and content.
    bool Door = false;
    std::string DropFile;
    bool DropFileIsDoor32 = false;
    // Door mode: the sysop's log of door runs and errors (empty: none).
    std::string LogFile;
    // Door mode: the caller is on standard input and output.
    bool Stdio = false;
    // Door mode: minutes without a key before the door ends.
    int IdleMinutes = 5;
    // Terminal mode: the mailer's outbound for the hub's zone, where each
    // save queues the application as netmail (empty: none).
    std::string Outbound;
    // Door mode: the tosser's inbound, where each save drops the
    // application as a netmail packet (empty: none).
    std::string Inbound;
    // With --outbound: queue this saved application file again and end,
    // without the screens (empty: none).
    std::string Queue;
    // Files touched after each netmail queued or dropped.
    std::vector<std::string> Flags;
    // The hub's mode: the applications that arrived, listed and answered
    // (on the screen, or for a script with --list or --assign).
    bool Hub = false;
    HubCommand HubJob;
};

// Status of a run that was given a bad command line.
constexpr int UsageStatus = 2;

// Reads argv[1..argc-1]. On a bad argument it writes one line naming it and
// a hint on `err` and returns false.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& commandLine, std::FILE* err);

// The line of the last refusal of ParseCommandLine (without the hint).
const std::string& CommandLineRefusal();

// The file that a --log option names anywhere in argv (the last one), read
// without checking the rest: a door's bad command line is logged too, where
// the sysop looks, and not only on the caller's screen. Empty when none.
std::string LogFileNamed(int argc, const char* const* argv);

void PrintUsage(std::FILE* out);
