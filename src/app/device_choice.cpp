#include "app/device_choice.h"

#include <unistd.h>

#include "console/terminal/terminal_backend.h"

bool StandardStreamsAreTerminals() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

const ConsoleBackend& ChooseLocalDevice(const CommandLine&) { return TerminalBackend; }
