// The console's control events (Ctrl-C, Ctrl-Break, the window closed, the
// user logging off, the system shutting down), for both the Windows console
// and the ANSI-BBS link's transport. They arrive on a thread of the
// system's: the handler only notes them and sets the wake event, and the
// program's wait acts on them.
#pragma once

#include <windows.h>

// The status a hang-up (the window closed) ends the program with.
constexpr int ControlHangupStatus = 129;

// Installs the handler and makes its events; a second call while it is
// installed does nothing.
void InstallControlHandler();
void RemoveControlHandler();
// Set (auto-reset) whenever the handler noted an event: the waits sleep on it.
HANDLE ControlWakeEvent();
// Whether a Ctrl-C or Ctrl-Break arrived since the last call.
bool TakeControlBreak();
// Whether the window was closed (or the user logs off, or the system shuts
// down). The handler then holds the process open for a grace period so the
// program can end by itself, and ends it with ControlHangupStatus after.
bool ControlHangupArrived();
// Lets a closing window's handler go before its grace period is over: the
// program has ended (or is ending) with ControlHangupStatus itself.
void SignalEnded();
