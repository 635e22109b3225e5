// The wait on Windows: on the reader's event and the control events' one,
// waking only for a key, a deadline, a lone Escape's end, the door's limits,
// or to look again at a link that fell behind. It never spins. The same
// steps and limits as the POSIX link's wait (src/console/ansi/ansi_link_wait.cpp).
#include <cstdio>
#include <string>

#include "console/ansi/ansi_link_parts.h"
#include "console/console.h"
#include "console/windows/windows_link.h"

void AnsiLinkWait(int64_t deadlineUs, bool stopOnKey) {
    if (!LinkUp) return;
    for (;;) {
        // What the reader holds is taken whenever the program wants it, its
        // event seen or not; not while the program has a flood of keys to
        // take (the rest waits in the link).
        if (LinkWantsInput()) LinkReadInput();
        int64_t wake = -1;
        if (LinkWaitPass(deadlineUs, stopOnKey, wake)) return;
        int64_t now = LinkNowUs();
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
