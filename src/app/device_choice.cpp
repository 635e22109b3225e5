#include "app/device_choice.h"

#ifdef _WIN32
#include "console/windows/windows_backend.h"

bool StandardStreamsAreTerminals() { return StandardStreamsAreConsoles(); }

const ConsoleBackend& ChooseLocalDevice(const CommandLine&) { return WindowsConsoleBackend; }
#else
#include <unistd.h>

#include "console/terminal/terminal_backend.h"

bool StandardStreamsAreTerminals() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

const ConsoleBackend& ChooseLocalDevice(const CommandLine&) { return TerminalBackend; }
#endif
