// The wait on Windows: on the reader's event and the control events' one,
// waking only for a key, a deadline, a lone Escape's end, the door's limits,
// or to look again at a link that fell behind. It never spins. The same
// steps and limits as the POSIX link's wait (src/console/ansi/ansi_link_wait.cpp).
#include <cstdio>
#include <string>

#include "console/ansi/ansi_link_parts.h"
#include "console/console.h"
#include "console/windows/windows_link.h"

namespace {

// How often a link that fell behind is looked at again.
constexpr int64_t BehindRecheckUs = 20000;
// How long the one-minute notice stays on the bottom row.
constexpr int64_t WarningShownUs = 15000000;

int64_t startUs = 0;
int64_t endUs = -1;   // the caller's time runs out
int64_t warnUs = -1;  // one minute before
bool warned = false;
int64_t idleUs = -1;  // how long without a key ends the door
int64_t lastKeyUs = 0;

int64_t Earlier(int64_t a, int64_t b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return a < b ? a : b;
}

std::string MinutesText(long minutes) {
    return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
}

[[noreturn]] void EndWithNotice(const std::string& text) {
    LinkShowNotice(text, -1);
    EndLink(0);
}

}  // namespace

void StartLinkLimits() {
    startUs = LinkNowUs();
    lastKeyUs = startUs;
    warned = false;
    const AnsiLinkSettings& s = LinkSettings;
    endUs = warnUs = idleUs = -1;
    if (s.MinutesLeft >= 0) {
        endUs = startUs + s.MinutesLeft * s.MinuteUs;
        warnUs = endUs - s.MinuteUs;
    }
    if (s.IdleMinutes > 0) idleUs = s.IdleMinutes * s.MinuteUs;
}

void LinkKeyArrived(int64_t nowUs) { lastKeyUs = nowUs; }

void CheckLinkLimits(int64_t nowUs, bool atKeyWait) {
    if (warnUs >= 0 && !warned && nowUs >= warnUs) {
        warned = true;
        if (nowUs < endUs) {
            LinkShowNotice("You have one minute left in this door.", nowUs + WarningShownUs);
            LinkPresentFrame(false);
        }
    }
    // The door ends only where the program waits for a key: never inside a
    // save, a fade or a tune.
    if (!atKeyWait) return;
    if (endUs >= 0 && nowUs >= endUs) EndWithNotice("Your time is up: the door has closed. Goodbye!");
    if (idleUs >= 0 && nowUs - lastKeyUs >= idleUs)
        EndWithNotice("No key was pressed for " + MinutesText(LinkSettings.IdleMinutes) +
                      ": the door has closed.");
}

int64_t LinkLimitsWakeUs() {
    int64_t wake = endUs;
    if (!warned) wake = Earlier(wake, warnUs);
    if (idleUs >= 0) wake = Earlier(wake, lastKeyUs + idleUs);
    return wake;
}

void AnsiLinkWait(int64_t deadlineUs, bool stopOnKey) {
    if (!LinkUp) return;
    for (;;) {
        if (ActOnLinkSignals()) return;
        // What the reader holds is taken whenever the program wants it, its
        // event seen or not; not while the program has a flood of keys to
        // take (the rest waits in the link).
        if (LinkWantsInput()) LinkReadInput();
        int64_t now = LinkNowUs();
        LinkExpireInput(now);
        if (LinkTakeKeySeen()) LinkKeyArrived(now);
        if (LinkTakeBreakSeen()) return;
        CheckLinkLimits(now, stopOnKey);
        int64_t noticeEnd = LinkNoticeEndUs();
        if (noticeEnd >= 0 && now >= noticeEnd) {
            LinkClearNotice();
            LinkPresentFrame(false);
        }
        if (LinkFrameOwed) {
            if (!LinkBehind()) LinkPresentFrame(false);
        } else if (LinkOutputPending()) {
            LinkFlushSome();
        }
        if (stopOnKey && !KeyQueueEmpty()) return;
        if (deadlineUs >= 0 && now >= deadlineUs) return;

        int64_t wake = deadlineUs;
        wake = Earlier(wake, LinkInputExpiryUs());
        wake = Earlier(wake, LinkLimitsWakeUs());
        wake = Earlier(wake, LinkNoticeEndUs());
        if (LinkFrameOwed) wake = Earlier(wake, now + BehindRecheckUs);
        // Output still waiting is looked at again soon: Windows does not
        // wake a wait for room on a socket without changing its mode.
        if (LinkOutputPending()) wake = Earlier(wake, now + BehindRecheckUs);
        DWORD timeout = INFINITE;
        if (wake >= 0) timeout = static_cast<DWORD>((wake > now ? wake - now + 999 : 0) / 1000);
        HANDLE events[2] = {LinkInputEvent(), LinkWakeEvent()};
        DWORD ready = WaitForMultipleObjects(2, events, FALSE, timeout);
        if (ready == WAIT_FAILED) LinkCarrierLost();
        if (LinkOutputPending()) LinkFlushSome();
    }
}
