// The link's output: bytes queued in the program, written without ever
// blocking, and a measure of how much is still on its way to the caller, so
// that a slow link gets fewer frames instead of a growing backlog.
#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <ctime>

#include "console/ansi/ansi_link_parts.h"
#include "console/ansi/telnet.h"

namespace {

enum class OutputKind : uint8_t { Socket, Pipe, Terminal, Other };

OutputKind kind = OutputKind::Other;
std::string pending;  // bytes the link has not taken yet

// The rate at which the link drains its queue, in the queue's own units
// per second (a Unix socket counts buffer memory, not bytes), measured while
// the program wrote nothing and the queue was not empty; 0 until known.
double drainRate = 0;
int64_t anchorUs = -1;
long anchorQueued = 0;

// A second of output when the rate is not known yet: about what a full
// redraw takes on a 9600 bit/s link, counted generously.
constexpr long UnknownRateBudget = 4096;
constexpr long SmallestBudget = 1024;
constexpr long LargestBudget = 1 << 20;
// Shortest stretch a rate is measured over.
constexpr int64_t RateSampleUs = 100000;

long KernelQueued() {
    int queued = 0;
    int fd = LinkSettings.OutputFd;
    switch (kind) {
    case OutputKind::Socket:
        if (ioctl(fd, SIOCOUTQ, &queued) != 0) return 0;
        break;
    case OutputKind::Pipe:
        if (ioctl(fd, FIONREAD, &queued) != 0) return 0;
        break;
    case OutputKind::Terminal:
        if (ioctl(fd, TIOCOUTQ, &queued) != 0) return 0;
        break;
    case OutputKind::Other:
        return 0;
    }
    return std::max(queued, 0);
}

// One non-blocking write; the number of bytes taken, 0 when the link is full.
size_t WriteSome(const char* bytes, size_t length) {
    int fd = LinkSettings.OutputFd;
    ssize_t n;
    if (kind == OutputKind::Socket) {
        do {
            n = send(fd, bytes, length, MSG_DONTWAIT | MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
    } else {
        // The descriptor is shared with whoever started us: it stays as it
        // is, and a write is only made when poll says there is room (a pipe
        // then takes PIPE_BUF bytes without blocking).
        pollfd p{fd, POLLOUT, 0};
        int ready;
        do {
            ready = poll(&p, 1, 0);
        } while (ready < 0 && errno == EINTR);
        if (ready <= 0) return 0;
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) LinkCarrierLost();
        if (!(p.revents & POLLOUT)) return 0;
        size_t chunk = std::min<size_t>(length, kind == OutputKind::Other ? length : PIPE_BUF);
        do {
            n = write(fd, bytes, chunk);
        } while (n < 0 && errno == EINTR);
    }
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        // EPIPE, ECONNRESET, EIO and the like: the caller is gone. Any other
        // failure leaves the link just as useless.
        LinkCarrierLost();
    }
    if (n > 0) anchorUs = -1;  // the queue grew: a new measurement starts later
    return static_cast<size_t>(n);
}

void NoteQueue(long queued, int64_t now) {
    if (queued <= 0) {
        // Emptied since the anchor: the link is at least that fast.
        if (anchorUs >= 0 && anchorQueued > 0 && now - anchorUs >= RateSampleUs / 4) {
            double atLeast = static_cast<double>(anchorQueued) * 1e6 / static_cast<double>(now - anchorUs);
            drainRate = std::max(drainRate, atLeast);
        }
        anchorUs = -1;
        return;
    }
    if (anchorUs < 0) {
        anchorUs = now;
        anchorQueued = queued;
        return;
    }
    int64_t span = now - anchorUs;
    if (span < RateSampleUs) return;
    double sample = static_cast<double>(anchorQueued - queued) * 1e6 / static_cast<double>(span);
    if (sample > 0) drainRate = drainRate <= 0 ? sample : drainRate * 0.6 + sample * 0.4;
    anchorUs = now;
    anchorQueued = queued;
}

}  // namespace

void StartLinkOutput() {
    struct stat st {};
    int fd = LinkSettings.OutputFd;
    if (fstat(fd, &st) != 0)
        kind = OutputKind::Other;
    else if (S_ISSOCK(st.st_mode))
        kind = OutputKind::Socket;
    else if (S_ISFIFO(st.st_mode))
        kind = OutputKind::Pipe;
    else if (isatty(fd))
        kind = OutputKind::Terminal;
    else
        kind = OutputKind::Other;
    pending.clear();
    drainRate = 0;
    anchorUs = -1;
}

void LinkSend(std::string_view bytes) {
    if (LinkSettings.Telnet)
        TelnetEscape(bytes, pending);  // a data byte 255 goes as IAC IAC
    else
        pending.append(bytes);
}

bool LinkFlushSome() {
    size_t done = 0;
    while (done < pending.size()) {
        size_t n = WriteSome(pending.data() + done, pending.size() - done);
        if (n == 0) break;
        done += n;
    }
    pending.erase(0, done);
    return pending.empty();
}

void LinkFlushUntil(int64_t deadlineUs) {
    for (;;) {
        if (LinkFlushSome()) return;
        int64_t now = LinkNowUs();
        if (now >= deadlineUs) return;
        int64_t waitMs = std::min<int64_t>((deadlineUs - now) / 1000 + 1, 50);
        pollfd p{LinkSettings.OutputFd, POLLOUT, 0};
        if (poll(&p, 1, static_cast<int>(waitMs)) > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)))
            LinkCarrierLost();
    }
}

bool LinkOutputPending() { return !pending.empty(); }

bool LinkBehind() {
    if (!pending.empty()) {
        LinkFlushSome();
        if (!pending.empty()) return true;  // the link does not even take more now
    }
    long queued = KernelQueued();
    NoteQueue(queued, LinkNowUs());
    long budget = UnknownRateBudget;
    if (drainRate > 0) budget = std::clamp(static_cast<long>(drainRate), SmallestBudget, LargestBudget);
    return queued > budget;
}

int64_t LinkNowUs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
}
