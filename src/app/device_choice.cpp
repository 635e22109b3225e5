#include "app/device_choice.h"

#ifdef _WIN32
#include "console/windows/windows_backend.h"

bool StandardStreamsAreTerminals() { return StandardStreamsAreConsoles(); }

const ConsoleBackend& ChooseLocalDevice(const CommandLine&) { return WindowsConsoleBackend; }
#else
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "console/ansi/ansi_link.h"
#include "console/terminal/terminal_backend.h"

bool StandardStreamsAreTerminals() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

namespace {

// Terminal types of BBS terminals, which show code page 437 bytes as they
// are: the terminfo entries of some are missing, those of others send the
// wrong bytes for the line drawing.
bool IsBbsTerminal(const char* term) {
    if (term == nullptr) return false;
    for (std::string_view name : {"ansi", "ansi-bbs", "pcansi", "syncterm", "cterm"})
        if (name == term) return true;
    return false;
}

}  // namespace

const ConsoleBackend& ChooseLocalDevice(const CommandLine& commandLine) {
    if (!commandLine.AnsiBbs && !IsBbsTerminal(std::getenv("TERM"))) return TerminalBackend;
    AnsiLinkSettings settings;
    // The controlling terminal, as the terminal console uses it; the
    // standard streams (terminals, as checked before) when there is none.
    int tty = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (tty >= 0) {
        settings.InputFd = settings.OutputFd = tty;
    } else {
        settings.InputFd = STDIN_FILENO;
        settings.OutputFd = STDOUT_FILENO;
    }
    settings.LocalTerminal = true;
    settings.EscapeWaitUs = AnsiEscapeWaitFromText(std::getenv("ESCDELAY"));
    ConfigureAnsiLink(settings);
    return AnsiLinkBackend;
}
#endif
