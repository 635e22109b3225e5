// Signals on POSIX, for the terminal console and the ANSI-BBS link alike:
// the handlers only note what arrived and wake the wait loop through a pipe
// (the self-pipe); the loop acts on it. A fatal signal puts the terminal
// back on the spot, with text and modes prepared in advance, then takes its
// default course.
#pragma once

#include <termios.h>

#include <cstddef>
#include <initializer_list>

// Catches these signals (SA_RESTART), noting each and waking the loop;
// SIGPIPE is ignored, so that a terminal that hangs up cannot kill the
// program on its next write; the fatal signals restore the terminal.
void InstallSignalPipe(std::initializer_list<int> caught);
// Read end of the pipe (-1 if it could not be made): readable when a
// caught signal arrived.
int SignalWakeFd();
void DrainSignalWake();
// Whether the signal arrived since it was last taken.
bool TakeSignal(int signal);

// What a fatal signal does before the default course: `before` (may be
// null) called, `text` written to fd without blocking, and the modes put
// back on modesFd when given. The text is copied (at most 255 bytes).
void PrepareFatalRestore(int fd, const char* text, size_t length, const termios* modes, int modesFd,
                         void (*before)());
