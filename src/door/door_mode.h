// The program run as a BBS door for one caller.
#pragma once

#include "app/command_line.h"

// Runs the whole program for the caller the drop file describes; returns the
// exit status when it cannot start.
int RunDoor(const CommandLine& commandLine);
