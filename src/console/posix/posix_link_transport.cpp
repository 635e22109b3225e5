// The ANSI-BBS link's transport on POSIX: a socket, a pipe or the user's
// own terminal (raw mode while the program runs), read and written without
// ever blocking; poll says when to read and write, the kernel how much of
// the output the terminal has not had yet.
#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>  // POLLRDHUP needs _GNU_SOURCE, which g++ defines
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "console/ansi/link_transport.h"
#include "console/posix/monotonic_clock.h"
#include "console/posix/signal_pipe.h"

namespace {

enum class Kind : uint8_t { InternetSocket, UnixSocket, Pipe, Terminal, Other };

int inFd = 0, outFd = 1;
Kind outKind = Kind::Other;
bool inputIsSocket = false;
termios savedModes;
bool haveSavedModes = false;

// A Unix socket counts its queue in buffer memory, not bytes (a 10-byte
// write takes 768): each write's share of that count is noted as it is
// made, so that what is left of the count tells which writes the terminal has
// not read yet.
struct QueuedWrite {
    long Bytes;
    long Units;
};
std::deque<QueuedWrite> unixWrites;
long unixUnits = 0;

Kind KindOf(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return Kind::Other;
    if (S_ISSOCK(st.st_mode)) {
        int domain = AF_UNSPEC;
        socklen_t length = sizeof domain;
        if (getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &length) != 0) domain = AF_UNSPEC;
        return domain == AF_UNIX ? Kind::UnixSocket : Kind::InternetSocket;
    }
    if (S_ISFIFO(st.st_mode)) return Kind::Pipe;
    return isatty(fd) ? Kind::Terminal : Kind::Other;
}

void RawMode() {
    if (tcgetattr(inFd, &savedModes) != 0) {
        std::fprintf(stderr, "vornapp: cannot use the terminal: %s\n", std::strerror(errno));
        std::exit(1);
    }
    haveSavedModes = true;
    termios raw = savedModes;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(inFd, TCSADRAIN, &raw);
}

void Open(const AnsiLinkSettings& settings) {
    inFd = settings.InputFd;
    outFd = settings.OutputFd;
    InstallSignalPipe({SIGINT, SIGTERM, SIGHUP, SIGWINCH});
    if (settings.LocalTerminal) RawMode();
    outKind = KindOf(outFd);
    inputIsSocket = KindOf(inFd) == Kind::InternetSocket || KindOf(inFd) == Kind::UnixSocket;
    unixWrites.clear();
    unixUnits = 0;
}

// Whether poll finds `events` on fd now.
short PollNow(int fd, short events) {
    pollfd p{fd, events, 0};
    int ready;
    do {
        ready = poll(&p, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 ? p.revents : 0;
}

LinkRead Read(std::string& bytes) {
    char buffer[4096];
    ssize_t n;
    if (inputIsSocket) {
        do {
            n = recv(inFd, buffer, sizeof buffer, MSG_DONTWAIT);
        } while (n < 0 && errno == EINTR);
    } else {
        // Read only what poll says is there: the descriptor stays blocking,
        // as whoever shares it expects.
        short seen = PollNow(inFd, POLLIN);
        if (seen == 0) return LinkRead::Nothing;
        if (seen & POLLNVAL) return LinkRead::Closed;
        do {
            n = read(inFd, buffer, sizeof buffer);
        } while (n < 0 && errno == EINTR);
    }
    if (n == 0) return LinkRead::Closed;  // the other end closed the link
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? LinkRead::Nothing : LinkRead::Closed;
    bytes.append(buffer, static_cast<size_t>(n));
    return LinkRead::Bytes;
}

long RawQueued() {
    int queued = 0;
    unsigned long request = 0;
    switch (outKind) {
    case Kind::InternetSocket:
    case Kind::UnixSocket:
        request = SIOCOUTQ;
        break;
    case Kind::Pipe:
        request = FIONREAD;  // a pipe answers on its writing end too
        break;
    case Kind::Terminal:
        request = TIOCOUTQ;
        break;
    case Kind::Other:
        return 0;
    }
    if (ioctl(outFd, request, &queued) != 0) return 0;
    return queued > 0 ? queued : 0;
}

// Bytes written that the terminal has not had yet (for a Unix socket: of the
// writes not wholly read, all their bytes).
long Queued() {
    long units = RawQueued();
    if (outKind != Kind::UnixSocket) return units;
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

long Write(const char* bytes, size_t length) {
    ssize_t n;
    if (outKind == Kind::InternetSocket || outKind == Kind::UnixSocket) {
        long before = outKind == Kind::UnixSocket ? RawQueued() : 0;
        do {
            n = send(outFd, bytes, length, MSG_DONTWAIT | MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        if (n > 0 && outKind == Kind::UnixSocket) {
            long share = RawQueued() - before;
            if (share < n) share = n;  // the terminal read some meanwhile
            unixWrites.push_back({static_cast<long>(n), share});
            unixUnits += share;
        }
    } else {
        // The descriptor is shared with whoever started us: it stays as it
        // is, and a write is only made when poll says there is room (a pipe
        // then takes PIPE_BUF bytes without blocking).
        short seen = PollNow(outFd, POLLOUT);
        if (seen & (POLLERR | POLLHUP | POLLNVAL)) return -1;
        if (!(seen & POLLOUT)) return 0;
        size_t chunk = std::min<size_t>(length, outKind == Kind::Other ? length : PIPE_BUF);
        do {
            n = write(outFd, bytes, chunk);
        } while (n < 0 && errno == EINTR);
    }
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        // EPIPE, ECONNRESET, EIO and the like: the other end is gone. Any other
        // failure leaves the link just as useless.
        return -1;
    }
    return static_cast<long>(n);
}

int64_t NowUs() { return MonotonicNowUs(); }

unsigned Wait(int64_t deadlineUs, bool wantInput, bool wantRoom) {
    timespec timeout{};
    timespec* limit = nullptr;
    if (deadlineUs >= 0) {
        int64_t now = NowUs();
        int64_t left = deadlineUs > now ? deadlineUs - now : 0;
        timeout.tv_sec = static_cast<time_t>(left / 1000000);
        timeout.tv_nsec = static_cast<long>(left % 1000000) * 1000;
        limit = &timeout;
    }
    short outEvents = wantRoom ? POLLOUT : 0;
    pollfd fds[3];
    nfds_t count = 0;
    // A hang-up shows as POLLHUP or POLLERR even while the link is not read.
    // A socket's peer that closes shows as POLLRDHUP.
    short inEvents = wantInput ? POLLIN : POLLRDHUP;
    fds[count++] = {inFd, static_cast<short>(inEvents | (inFd == outFd ? outEvents : 0)), 0};
    nfds_t outAt = 0;
    if (outFd != inFd) {
        outAt = count;
        fds[count++] = {outFd, outEvents, 0};
    }
    nfds_t wakeAt = count;
    if (SignalWakeFd() >= 0) fds[count++] = {SignalWakeFd(), POLLIN, 0};
    if (ppoll(fds, count, limit, nullptr) < 0) return 0;  // a signal
    if (wakeAt < count && fds[wakeAt].revents != 0) DrainSignalWake();
    short inSeen = fds[0].revents;
    short outSeen = fds[outAt].revents;
    unsigned woke = 0;
    if (inSeen & POLLIN) woke |= WokeInput;
    if (inSeen & (POLLHUP | POLLERR | POLLRDHUP | POLLNVAL)) woke |= WokeHangUp;
    if (outFd != inFd && (outSeen & (POLLERR | POLLHUP | POLLNVAL))) woke |= WokeHangUp;
    if (outSeen & POLLOUT) woke |= WokeRoom;
    return woke;
}

LinkSignals TakeSignals() {
    LinkSignals signals;
    if (TakeSignal(SIGTERM)) signals.EndStatus = 128 + SIGTERM;
    signals.HangUp = TakeSignal(SIGHUP);
    if (TakeSignal(SIGWINCH)) {
        // A window of ours changed: its size from the terminal itself.
        int fd = isatty(inFd) ? inFd : isatty(outFd) ? outFd : -1;
        winsize size{};
        if (fd >= 0 && ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
            signals.Columns = size.ws_col;
            signals.Rows = size.ws_row;
        }
    }
    signals.Break = TakeSignal(SIGINT);
    return signals;
}

void PrepareEmergencyRestore(std::string_view text) {
    PrepareFatalRestore(outFd, text.data(), text.size(), haveSavedModes ? &savedModes : nullptr, inFd, nullptr);
}

[[noreturn]] void Exit(int status) {
    if (haveSavedModes) tcsetattr(inFd, TCSADRAIN, &savedModes);
    haveSavedModes = false;
    std::exit(status);
}

const LinkTransport PosixTransport = {
    Open, Read, Write, Queued, Wait, NowUs, TakeSignals, PrepareEmergencyRestore, Exit,
};

}  // namespace

const LinkTransport& PlatformLinkTransport() { return PosixTransport; }
