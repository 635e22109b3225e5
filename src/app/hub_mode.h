// The hub's mode from the command line: for a script, or full-screen.
#pragma once

#include "app/command_line.h"

int RunHubMode(const CommandLine& commandLine);
