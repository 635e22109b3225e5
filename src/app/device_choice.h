// Which device the console is shown on when the program runs on the user's
// own terminal (not as a door).
#pragma once

#include "app/command_line.h"
#include "console/backend.h"

// Both standard input and standard output are a terminal.
bool StandardStreamsAreTerminals();

const ConsoleBackend& ChooseLocalDevice(const CommandLine& commandLine);
