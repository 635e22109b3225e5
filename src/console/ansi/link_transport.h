// What the ANSI-BBS link needs of the platform: the connection to the terminal
// (read what has arrived, write what it takes now, how much it still
// holds, wait for something to happen), the clock, the signals and the
// process's end. The POSIX transport (a socket, a pipe or the user's
// terminal) and the Windows one (a Winsock socket or the standard handles)
// hold only their system calls; the tests script one on the headless
// console's virtual clock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/ansi/ansi_link.h"

enum class LinkRead : uint8_t {
    Nothing,  // nothing has arrived
    Bytes,    // bytes were appended
    Closed,   // the other end hung up (and everything sent before was read)
};

// What ended a transport's wait (bits).
enum LinkWoke : unsigned {
    WokeInput = 1,   // bytes (or the end of the link) are there to read
    WokeRoom = 2,    // the link takes more output
    WokeHangUp = 4,  // the other end is gone, read or not
};

// What the platform's signals asked for since the last look.
struct LinkSignals {
    bool Break = false;  // Ctrl-C or Ctrl-Break
    int EndStatus = 0;   // nonzero: end the program with this status
    bool HangUp = false;  // the host says the caller is gone (SIGHUP)
    // The terminal's window took this size (0: no news).
    int Columns = 0;
    int Rows = 0;
};

struct LinkTransport {
    // Opens the connection the settings name (raw mode, signals, readers).
    void (*Open)(const AnsiLinkSettings& settings);
    // Appends to `bytes` what has arrived, without waiting.
    LinkRead (*Read)(std::string& bytes);
    // Writes what the link takes now without blocking: the number of bytes
    // taken (0 when it is full), -1 when the other end is gone.
    long (*Write)(const char* bytes, size_t length);
    // Bytes written that the terminal has not had yet; -1 where the platform
    // cannot tell.
    long (*Queued)();
    // Sleeps until input is there (wantInput), the link takes more
    // (wantRoom), the other end hangs up, deadlineUs (-1: no deadline) or a
    // signal; returns LinkWoke bits (0: the time or a signal).
    unsigned (*Wait)(int64_t deadlineUs, bool wantInput, bool wantRoom);
    // Microseconds on a monotonic clock.
    int64_t (*NowUs)();
    LinkSignals (*TakeSignals)();
    // The bytes that give a terminal its own look back (rendition,
    // cursor, palette), for a fatal signal to send on the spot.
    void (*PrepareEmergencyRestore)(std::string_view text);
    // The terminal's modes back, the process ended; it must not return.
    void (*Exit)(int status);
};

// The platform's transport.
const LinkTransport& PlatformLinkTransport();
// The transport of the next start (nullptr: the platform's); for the tests.
void UseLinkTransport(const LinkTransport* transport);
