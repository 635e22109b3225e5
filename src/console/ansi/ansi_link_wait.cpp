// The wait: ppoll on the caller's link and the signal pipe, waking only for
// a key, a deadline, a lone Escape's end, the door's limits, or room on a
// link that fell behind. It never spins.
#include <poll.h>  // POLLRDHUP needs _GNU_SOURCE, which g++ defines
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "console/ansi/ansi_link_parts.h"
#include "console/console.h"

void AnsiLinkWait(int64_t deadlineUs, bool stopOnKey) {
    if (!LinkUp) return;
    for (;;) {
        int64_t wake = -1;
        if (LinkWaitPass(deadlineUs, stopOnKey, wake)) return;
        int64_t now = LinkNowUs();
        timespec timeout{};
        timespec* limit = nullptr;
        if (wake >= 0) {
            int64_t left = wake > now ? wake - now : 0;
            timeout.tv_sec = static_cast<time_t>(left / 1000000);
            timeout.tv_nsec = static_cast<long>(left % 1000000) * 1000;
            limit = &timeout;
        }
        const int in = LinkSettings.InputFd, out = LinkSettings.OutputFd;
        short outEvents = LinkOutputPending() ? POLLOUT : 0;
        pollfd fds[3];
        nfds_t count = 0;
        // A hang-up shows as POLLHUP or POLLERR even while the link is not read.
        // A socket's peer that closes shows as POLLRDHUP.
        short inEvents = LinkWantsInput() ? POLLIN : POLLRDHUP;
        fds[count++] = {in, static_cast<short>(inEvents | (in == out ? outEvents : 0)), 0};
        nfds_t outAt = 0;
        if (out != in) {
            outAt = count;
            fds[count++] = {out, outEvents, 0};
        }
        nfds_t wakeAt = count;
        if (LinkWakeFd() >= 0) fds[count++] = {LinkWakeFd(), POLLIN, 0};
        int ready = ppoll(fds, count, limit, nullptr);
        if (ready < 0) continue;  // a signal: acted on at the top
        if (wakeAt < count && fds[wakeAt].revents != 0) DrainLinkWake();
        short inSeen = fds[0].revents;
        short outSeen = fds[outAt].revents;
        if (inSeen & POLLNVAL) LinkCarrierLost();
        // Whatever is still to be read comes first; then a hang-up ends it.
        if (inSeen & (POLLIN | POLLHUP | POLLERR | POLLRDHUP)) {
            if (!LinkWantsInput() || !LinkReadInput()) {
                if (inSeen & (POLLHUP | POLLERR | POLLRDHUP)) LinkCarrierLost();
            }
        }
        if (out != in && (outSeen & (POLLERR | POLLHUP | POLLNVAL))) LinkCarrierLost();
        if (outSeen & POLLOUT) LinkFlushSome();
    }
}
