// The program run as a BBS door for one caller.
#pragma once

#include <cstdint>

#include "app/command_line.h"

// How long the door's last screen (the quit screen, the notice of a time
// that is up or of a caller who typed nothing, an error's notice) stays
// before the door ends, for the caller to read before the BBS clears it: a
// key ends the wait sooner, a hang-up at once.
constexpr int64_t DoorLastScreenUs = 3000000;

// Runs the whole program for the caller the drop file describes; returns the
// exit status when it cannot start.
int RunDoor(const CommandLine& commandLine);
