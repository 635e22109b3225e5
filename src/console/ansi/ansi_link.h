// The ANSI-BBS link as the console's device: video memory sent as code page
// 437 and the BBS subset of ANSI to a terminal on a file descriptor (the
// user's own terminal in raw mode, or a BBS caller's socket or pipe), the
// caller's key bytes decoded, the palette and the speaker as far as the
// terminal has them.
#pragma once

#include <cstdint>

#include "console/backend.h"

struct AnsiLinkSettings {
    int InputFd = 0;
    int OutputFd = 1;
    // The link is a telnet connection: IAC doubled out, commands taken out.
    bool Telnet = false;
    // The link is the user's own terminal: raw mode while the program runs,
    // the modes restored at every exit. Otherwise a BBS caller's link (a
    // door): its modes are left alone.
    bool LocalTerminal = false;
    // A door: the time the caller has (minutes; negative: no limit) and the
    // minutes without a key after which the door ends (0 or less: never).
    long MinutesLeft = -1;
    long IdleMinutes = 0;
    // Microseconds in one minute of the limits above (a test hook shortens it).
    int64_t MinuteUs = 60 * int64_t{1000000};
};

// Settings for the next start; call before UseBackend(AnsiLinkBackend).
void ConfigureAnsiLink(const AnsiLinkSettings& settings);

extern const ConsoleBackend AnsiLinkBackend;
