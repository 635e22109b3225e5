// The ANSI-BBS link as the console's device: video memory sent as code page
// 437 and the BBS subset of ANSI to a terminal (the user's own terminal in
// raw mode, or a remote terminal's socket or pipe), the key bytes it sends
// decoded, the palette and the speaker as far as the terminal has them.
// The link itself is plain code; the platform's transport
// (link_transport.h) carries its bytes.
#pragma once

#include <cstdint>

#include "console/ansi/ansi_keys.h"
#include "console/backend.h"

struct AnsiLinkSettings {
    // The connection, as the platform's transport opens it: a descriptor
    // (POSIX), a socket or the standard handles (Windows).
    int InputFd = 0;
    int OutputFd = 1;
    // The link is a telnet connection: IAC doubled out, commands taken out.
    bool Telnet = false;
    // The link is the user's own terminal: raw mode while the program runs,
    // the modes restored at every exit. Otherwise a remote terminal's
    // connection: its modes are left alone.
    bool LocalTerminal = false;
    // How long a lone Escape waits for the rest of a key's sequence.
    int64_t EscapeWaitUs = AnsiEscapeWaitUs;
    // How long the program's last screen stays once the program has ended
    // by itself (not by a signal, a hang-up or a Ctrl-Break) before the link
    // ends, for the caller to read: a key ends the wait sooner, a hang-up at
    // once. 0: not at all.
    int64_t LastScreenUs = 0;
    // Run once as the link ends, whatever ends it (the program's end, the
    // other end hanging up, a signal), after the last bytes went out and
    // before the process ends; `status` is the process's exit status.
    void (*AtEnd)(int status) = nullptr;
};

// Settings for the next start; call before UseBackend(AnsiLinkBackend).
void ConfigureAnsiLink(const AnsiLinkSettings& settings);

extern const ConsoleBackend AnsiLinkBackend;
