#include "app/netmail_signals.h"

#include "netmail/netmail_files.h"

#ifndef _WIN32
#include <signal.h>

#include "console/posix/signal_pipe.h"

namespace {

void CatchStops() { InstallSignalPipe({SIGINT, SIGTERM, SIGHUP}); }

int StopTaken() {
    int signal = 0;
    for (int caught : {SIGTERM, SIGHUP, SIGINT})
        if (signal == 0 && TakeSignal(caught)) signal = caught;
    if (signal == 0) DrainSignalWake();  // a window's new size, or another of no matter here
    return signal;
}

}  // namespace

void ConnectNetmailToSignals() {
    NetmailSignals signals;
    signals.WakeFd = SignalWakeFd;
    signals.CatchStops = CatchStops;
    signals.StopTaken = StopTaken;
    SetNetmailSignals(signals);
}
#else
// The console's own Ctrl-C handler ends the program on Windows.
void ConnectNetmailToSignals() {}
#endif
