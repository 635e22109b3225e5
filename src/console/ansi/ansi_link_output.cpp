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
#include <deque>
#include <climits>
#include <cerrno>
#include <ctime>

#include "console/ansi/ansi_link_parts.h"
#include "console/ansi/telnet.h"

namespace {

enum class OutputKind : uint8_t { InternetSocket, UnixSocket, Pipe, Terminal, Other };

OutputKind kind = OutputKind::Other;
std::string pending;  // bytes the link has not taken yet

// A Unix socket counts its queue in buffer memory, not bytes (a 10-byte
// write takes 768): each write's share of that count is noted as it is
// made, so that what is left of the count tells which writes the caller has
// not read yet.
struct QueuedWrite {
    long Bytes;
    long Units;
};
std::deque<QueuedWrite> unixWrites;
long unixUnits = 0;

// The link's rate in bytes per second, measured while the queue never ran
// empty; 0 until known.
double drainRate = 0;
int64_t windowStartUs = -1;
long windowStartQueued = 0;
uint64_t written = 0;  // bytes taken by the link since the start
uint64_t windowStartWritten = 0;

// The queue is kept to a quarter of a second of the link: well inside the
// second a caller may wait, and little enough that the frame which counts,
// the last, is seldom behind stale ones. Before the rate is known: that of
// a 9600 bit/s line.
constexpr double QueueSeconds = 0.25;
constexpr long UnknownRateBudget = 240;
constexpr long SmallestBudget = 64;
constexpr long LargestBudget = 1 << 20;
constexpr int64_t RateWindowUs = 250000;

int SocketDomain(int fd) {
    int domain = AF_UNSPEC;
    socklen_t length = sizeof domain;
    if (getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &length) != 0) return AF_UNSPEC;
    return domain;
}

long RawQueued() {
    int queued = 0;
    int fd = LinkSettings.OutputFd;
    unsigned long request = 0;
    switch (kind) {
    case OutputKind::InternetSocket:
    case OutputKind::UnixSocket:
        request = SIOCOUTQ;
        break;
    case OutputKind::Pipe:
        request = FIONREAD;  // a pipe answers on its writing end too
        break;
    case OutputKind::Terminal:
        request = TIOCOUTQ;
        break;
    case OutputKind::Other:
        return 0;
    }
    if (ioctl(fd, request, &queued) != 0) return 0;
    return queued > 0 ? queued : 0;
}

// Bytes written that the caller has not had yet (for a Unix socket: of the
// writes not wholly read, all their bytes).
long KernelQueued() {
    long units = RawQueued();
    if (kind != OutputKind::UnixSocket) return units;
    // Writes are read oldest first: drop those whose memory is gone.
    while (!unixWrites.empty() && unixUnits > units) {
        unixUnits -= unixWrites.front().Units;
        unixWrites.pop_front();
    }
    if (units == 0) {
        unixWrites.clear();
        unixUnits = 0;
    }
    long bytes = 0;
    for (const QueuedWrite& w : unixWrites) bytes += w.Bytes;
    return bytes;
}

// One non-blocking write; the number of bytes taken, 0 when the link is full.
size_t WriteSome(const char* bytes, size_t length) {
    int fd = LinkSettings.OutputFd;
    ssize_t n;
    if (kind == OutputKind::InternetSocket || kind == OutputKind::UnixSocket) {
        long before = kind == OutputKind::UnixSocket ? RawQueued() : 0;
        do {
            n = send(fd, bytes, length, MSG_DONTWAIT | MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        if (n > 0 && kind == OutputKind::UnixSocket) {
            long share = RawQueued() - before;
            if (share < n) share = n;  // the caller read some meanwhile
            unixWrites.push_back({static_cast<long>(n), share});
            unixUnits += share;
        }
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
    written += static_cast<uint64_t>(n);
    return static_cast<size_t>(n);
}

// The rate: bytes the caller got over a stretch in which the queue never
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

}  // namespace

void StartLinkOutput() {
    struct stat st {};
    int fd = LinkSettings.OutputFd;
    if (fstat(fd, &st) != 0)
        kind = OutputKind::Other;
    else if (S_ISSOCK(st.st_mode))
        kind = SocketDomain(fd) == AF_UNIX ? OutputKind::UnixSocket : OutputKind::InternetSocket;
    else if (S_ISFIFO(st.st_mode))
        kind = OutputKind::Pipe;
    else if (isatty(fd))
        kind = OutputKind::Terminal;
    else
        kind = OutputKind::Other;
    pending.clear();
    unixWrites.clear();
    unixUnits = 0;
    drainRate = 0;
    windowStartUs = -1;
    written = 0;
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

namespace {

long Budget() {
    if (drainRate <= 0) return UnknownRateBudget;
    return std::clamp(static_cast<long>(drainRate * QueueSeconds), SmallestBudget, LargestBudget);
}

long QueuedNow() {
    long queued = KernelQueued();
    NoteQueue(queued, LinkNowUs());
    return queued + static_cast<long>(pending.size());
}

}  // namespace

bool LinkBehind() {
    if (!pending.empty()) {
        LinkFlushSome();
        if (!pending.empty()) return true;  // the link does not even take more now
    }
    return QueuedNow() > Budget();
}

bool LinkRoomFor(size_t bytes) {
    long queued = QueuedNow();
    // An empty link always takes the next frame, however large.
    return queued == 0 || queued + static_cast<long>(bytes) <= Budget();
}

int64_t LinkNowUs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
}
