// What the link's wait does on every platform before it sleeps: signals,
// a lone Escape's end, the door's limits (time left, idle time) and their
// notices, and frames owed to a link that fell behind.
#include <string>

#include "console/ansi/ansi_link_parts.h"
#include "console/console.h"

namespace {

// How long the one-minute notice stays on the bottom row.
constexpr int64_t WarningShownUs = 15000000;

int64_t startUs = 0;
int64_t endUs = -1;   // the caller's time runs out
int64_t warnUs = -1;  // one minute before
bool warned = false;
int64_t idleUs = -1;  // how long without a key ends the door
int64_t lastKeyUs = 0;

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

bool LinkWaitPass(int64_t deadlineUs, bool stopOnKey, int64_t& wake) {
    if (ActOnLinkSignals()) return true;
    int64_t now = LinkNowUs();
    LinkExpireInput(now);
    if (LinkTakeKeySeen()) LinkKeyArrived(now);
    if (LinkTakeBreakSeen()) return true;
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
    if (stopOnKey && !KeyQueueEmpty()) return true;
    if (deadlineUs >= 0 && now >= deadlineUs) return true;

    wake = deadlineUs;
    wake = Earlier(wake, LinkInputExpiryUs());
    wake = Earlier(wake, LinkLimitsWakeUs());
    wake = Earlier(wake, LinkNoticeEndUs());
    if (LinkFrameOwed) wake = Earlier(wake, now + BehindRecheckUs);
    return false;
}

int64_t Earlier(int64_t a, int64_t b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return a < b ? a : b;
}
