// The hub's mode from the command line: for a script, or full-screen.
#pragma once

#include "app/command_line.h"

// --list or --assign: the status to end with.
bool HubModeForScripts(const CommandLine& commandLine);
int RunHubForScripts(const CommandLine& commandLine);
// Before the screen: the folders checked, false with one line on stderr.
bool HubScreenCanStart(const CommandLine& commandLine);
// The screen, on the device already chosen; it ends the program.
[[noreturn]] void RunHubScreenMode(const CommandLine& commandLine);
