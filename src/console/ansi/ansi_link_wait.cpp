// The wait: the transport sleeps on the link and the signals,
// waking only for a key, a deadline, a lone Escape's end, or room on a link
// that fell behind. It never spins. While the caller's screen is too small
// for the program, a wait for a key goes on until the terminal says it has
// grown (the keys kept for then); the program's time runs on.
#include "console/ansi/ansi_link_parts.h"
#include "console/console.h"

namespace {

// One pass before the wait sleeps: true when the wait is over; otherwise
// `wake` is when to look again (-1: only when something arrives).
bool WaitPass(int64_t deadlineUs, bool stopOnKey, int64_t& wake) {
    if (LinkActOnSignals()) return true;
    int64_t now = LinkNowUs();
    LinkExpireInput(now);
    LinkCheckPacing(now);
    if (LinkTakeBreakSeen()) return true;
    if (LinkFrameOwed) {
        // A frame that waits for a terminal paced by its answers: it is
        // asked what it has shown, unless a question is on its way already.
        if (!LinkBehind()) LinkPresentFrame(false);
        if (LinkFrameOwed) LinkAskWhatIsShown();
    } else if (LinkOutputPending()) {
        LinkFlushSome();
    }
    if (LinkScreenTooSmall()) {
        // Keys are kept for when the program shows again; its time runs on
        // (the door's limits still end it).
        LinkRecheckSize(now);
        if (deadlineUs >= 0 && now >= deadlineUs) return true;
        wake = Earlier(deadlineUs, Earlier(LinkSizeRecheckUs(), LinkInputExpiryUs()));
        if (LinkFrameOwed) wake = Earlier(wake, now + BehindRecheckUs);
        return false;
    }
    if (stopOnKey && !KeyQueueEmpty()) return true;
    if (deadlineUs >= 0 && now >= deadlineUs) return true;

    wake = Earlier(deadlineUs, LinkInputExpiryUs());
    if (LinkFrameOwed) wake = Earlier(wake, Earlier(now + BehindRecheckUs, LinkPacingCheckUs()));
    return false;
}

}  // namespace

void AnsiLinkWait(int64_t deadlineUs, bool stopOnKey) {
    if (!LinkUp) return;
    for (;;) {
        int64_t wake = -1;
        if (WaitPass(deadlineUs, stopOnKey, wake)) return;
        bool wantInput = LinkWantsInput();
        unsigned woke = Transport->Wait(wake, wantInput, LinkOutputPending());
        // Whatever is still to be read comes first; then a hang-up ends it.
        if (woke & (WokeInput | WokeHangUp)) {
            if (!wantInput || !LinkReadInput()) {
                if (woke & WokeHangUp) LinkCarrierLost();
            }
        }
        if (woke & WokeRoom) LinkFlushSome();
    }
}

int64_t Earlier(int64_t a, int64_t b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return a < b ? a : b;
}
