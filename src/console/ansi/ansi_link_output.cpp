// The link's output: bytes queued in the program, written without ever
// blocking, and a measure of how much is still on its way to the terminal, so
// that a slow link gets fewer frames instead of a growing backlog.
#include <algorithm>

#include "console/ansi/ansi_link_parts.h"
#include "console/ansi/telnet.h"

namespace {

std::string pending;  // bytes the link has not taken yet

// The link's rate in bytes per second, measured while the queue never ran
// empty; 0 until known.
double drainRate = 0;
int64_t windowStartUs = -1;
long windowStartQueued = 0;
uint64_t written = 0;  // bytes taken by the link since the start
uint64_t windowStartWritten = 0;

// A terminal that shows what it gets at a speed of its own (an emulated
// line) reads the link at full speed: what it has not shown yet waits in
// the terminal, where the link cannot see it. Its rate in bytes a second
// (0: none), and what it still holds by that rate.
double emulatedRate = 0;
double emulatedHeld = 0;
int64_t emulatedSinceUs = 0;
// A terminal that says when it has shown what came (its answer to a
// question sent after it): the bytes before the last answered question are
// shown; the rest may still wait in the terminal. Bytes queued in all.
bool pacedByAnswers = false;
uint64_t queuedInAll = 0;
uint64_t shownUpTo = 0;

// The queue is kept to a quarter of a second of the link: well inside the
// second a user may wait, and little enough that the frame which counts,
// the last, is seldom behind stale ones. Before the rate is known: that of
// a 9600 bit/s line.
constexpr double QueueSeconds = 0.25;
constexpr long UnknownRateBudget = 240;
constexpr long SmallestBudget = 64;
constexpr long LargestBudget = 1 << 20;
constexpr int64_t RateWindowUs = 250000;
// The most a flush waits at once before it looks at the clock again.
constexpr int64_t FlushStepUs = 50000;

// The rate: bytes the terminal got over a stretch in which the queue never
// ran empty (an empty queue says only that the link is faster than the
// program was writing).
void NoteQueue(long queued, int64_t now) {
    if (queued <= 0) {
        windowStartUs = -1;
        return;
    }
    if (windowStartUs < 0) {
        windowStartUs = now;
        windowStartQueued = queued;
        windowStartWritten = written;
        return;
    }
    int64_t span = now - windowStartUs;
    if (span < RateWindowUs) return;
    double delivered = static_cast<double>(windowStartQueued) +
                       static_cast<double>(written - windowStartWritten) - static_cast<double>(queued);
    if (delivered > 0) {
        double sample = delivered * 1e6 / static_cast<double>(span);
        drainRate = drainRate <= 0 ? sample : drainRate * 0.5 + sample * 0.5;
    }
    windowStartUs = now;
    windowStartQueued = queued;
    windowStartWritten = written;
}

long Budget() {
    double rate = drainRate;
    if (emulatedRate > 0 && (rate <= 0 || emulatedRate < rate)) rate = emulatedRate;
    if (rate <= 0) return UnknownRateBudget;
    return std::clamp(static_cast<long>(rate * QueueSeconds), SmallestBudget, LargestBudget);
}

// What the terminal still holds by its emulated rate, `added` bytes more
// just taken by the link.
long EmulatedHeld(int64_t now, size_t added) {
    if (emulatedRate <= 0) return 0;
    double shown = emulatedRate * static_cast<double>(now - emulatedSinceUs) / 1e6;
    emulatedHeld = std::max(0.0, emulatedHeld - shown) + static_cast<double>(added);
    emulatedSinceUs = now;
    return static_cast<long>(emulatedHeld);
}

// What the link still holds, the program's queue included; -1 where the
// platform cannot tell.
long QueuedNow() {
    long queued = Transport->Queued();
    long held = EmulatedHeld(LinkNowUs(), 0);
    if (queued < 0) return held > 0 ? held + static_cast<long>(pending.size()) : -1;
    NoteQueue(queued, LinkNowUs());
    return std::max(queued, held) + static_cast<long>(pending.size());
}

// Bytes taken by the link that the terminal has not said it has shown.
long Unshown() { return pacedByAnswers && written > shownUpTo ? static_cast<long>(written - shownUpTo) : 0; }

// What the terminal holds, as far as it matters now: once its answer is
// late (more than a round trip), what it has not said it has shown.
long HeldByTerminal() { return LinkTerminalLate() ? Unshown() : 0; }

}  // namespace

void StartLinkOutput() {
    pending.clear();
    drainRate = 0;
    windowStartUs = -1;
    written = 0;
    emulatedRate = 0;
    emulatedHeld = 0;
    pacedByAnswers = false;
    queuedInAll = 0;
    shownUpTo = 0;
}

uint64_t LinkBytesQueued() { return queuedInAll; }

void SetLinkPacedByAnswers(bool paced) { pacedByAnswers = paced; }

void LinkTerminalHas(uint64_t bytes) {
    if (bytes > shownUpTo) shownUpTo = bytes;
}

void SetLinkEmulatedRate(long bytesPerSecond) {
    EmulatedHeld(LinkNowUs(), 0);
    emulatedRate = static_cast<double>(bytesPerSecond);
    emulatedSinceUs = LinkNowUs();
}

void LinkSendTelnetCommand(std::string_view command) {
    pending.append(command);
    queuedInAll += command.size();
}

void LinkSend(std::string_view bytes) {
    size_t before = pending.size();
    if (LinkSettings.Telnet)
        TelnetEscape(bytes, pending);  // a data byte 255 goes as IAC IAC
    else
        pending.append(bytes);
    queuedInAll += pending.size() - before;
}

bool LinkFlushSome() {
    size_t done = 0;
    while (done < pending.size()) {
        long n = Transport->Write(pending.data() + done, pending.size() - done);
        if (n < 0) LinkCarrierLost();
        if (n == 0) break;
        done += static_cast<size_t>(n);
        written += static_cast<uint64_t>(n);
        EmulatedHeld(LinkNowUs(), static_cast<size_t>(n));
    }
    pending.erase(0, done);
    return pending.empty();
}

void LinkFlushUntil(int64_t deadlineUs) {
    for (;;) {
        if (LinkFlushSome()) return;
        int64_t now = LinkNowUs();
        if (now >= deadlineUs) return;
        unsigned woke = Transport->Wait(std::min(deadlineUs, now + FlushStepUs), false, true);
        if (woke & WokeHangUp) LinkCarrierLost();
        LinkActOnSignals();
    }
}

bool LinkOutputPending() { return !pending.empty(); }

size_t LinkBytesUnsent() { return pending.size(); }

bool LinkBehind() {
    if (!pending.empty()) {
        LinkFlushSome();
        if (!pending.empty()) return true;  // the link does not even take more now
    }
    // Where the platform cannot tell, a link that took everything is not behind.
    return QueuedNow() > Budget() || HeldByTerminal() > Budget();
}

bool LinkIdle() {
    if (!pending.empty()) LinkFlushSome();
    long queued = QueuedNow();
    // A terminal paced by its answers is idle once it has said it showed all.
    if (Unshown() > 0) return false;
    return queued < 0 ? pending.empty() : queued == 0;
}

bool LinkRoomFor(size_t bytes) {
    if (!pending.empty()) LinkFlushSome();
    long queued = QueuedNow();
    long held = HeldByTerminal();
    if (held > 0 && held + static_cast<long>(bytes) > Budget()) return false;
    if (queued < 0) return pending.empty();
    // An empty link always takes the next frame, however large.
    return queued == 0 || queued + static_cast<long>(bytes) <= Budget();
}
