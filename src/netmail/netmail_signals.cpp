/*
 * Holds the program's signal callbacks and calls through them; one left null gives -1, no action
 * or 0.
 */
#include "netmail/netmail_files.h"

namespace {

NetmailSignals given;

}  // namespace

void SetNetmailSignals(const NetmailSignals& signals) { given = signals; }

int NetmailWakeFd() { return given.WakeFd != nullptr ? given.WakeFd() : -1; }

void CatchStopSignals() {
    if (given.CatchStops != nullptr) given.CatchStops();
}

int StopSignalTaken() { return given.StopTaken != nullptr ? given.StopTaken() : 0; }
