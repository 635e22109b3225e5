// The link's input: read without blocking, telnet commands taken out when
// the link is telnet, the terminal's answers (device attributes, cursor
// reports) taken out, and the rest turned into the PC's key bytes.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "console/ansi/ansi_keys.h"
#include "console/ansi/ansi_link_parts.h"
#include "console/ansi/cterm_detect.h"
#include "console/ansi/telnet.h"
#include "console/console.h"

namespace {

TelnetReceiver telnet;
AnsiKeyDecoder keys;
CtermReplyScanner scanner;
bool scanning = false;
bool keySeen = false;
bool breakSeen = false;
bool inputIsSocket = false;
// Bytes read since the program last had no key waiting; past this much the
// link is left unread until it has taken them.
size_t readSinceEmpty = 0;
constexpr size_t MostUnreadKeys = 64 * 1024;

void Deliver(const AnsiKeyEvents& events) {
    for (char c : events.Keys) PushKeyByte(static_cast<uint8_t>(c));
    if (events.Breaks > 0) {
        SignalBreak();
        breakSeen = true;
    }
    if (!events.Keys.empty() || events.Breaks > 0) keySeen = true;
}

void ToKeys(std::string_view bytes, int64_t now) {
    AnsiKeyEvents events;
    for (char c : bytes) AnsiKeyFeed(keys, static_cast<uint8_t>(c), now, events);
    Deliver(events);
}

void StopScanning() {
    if (!scanning) return;
    scanning = false;
    AnsiKeyEvents events;
    CtermScanFlush(scanner, keys, events);
    Deliver(events);
}

}  // namespace

void StartLinkInput() {
    telnet = TelnetReceiver{};
    AnsiKeyReset(keys);
    scanner = CtermReplyScanner{};
    scanning = false;
    struct stat st {};
    inputIsSocket = fstat(LinkSettings.InputFd, &st) == 0 && S_ISSOCK(st.st_mode);
}

bool LinkReadInput() {
    int fd = LinkSettings.InputFd;
    char bytes[4096];
    ssize_t n;
    if (inputIsSocket) {
        do {
            n = recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
        } while (n < 0 && errno == EINTR);
    } else {
        // Read only what poll says is there: the descriptor stays blocking,
        // as whoever shares it expects.
        pollfd p{fd, POLLIN, 0};
        int ready;
        do {
            ready = poll(&p, 1, 0);
        } while (ready < 0 && errno == EINTR);
        if (ready <= 0) return false;
        if (p.revents & POLLNVAL) LinkCarrierLost();
        do {
            n = read(fd, bytes, sizeof bytes);
        } while (n < 0 && errno == EINTR);
    }
    if (n == 0) LinkCarrierLost();  // the other end closed the link
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) return false;
        LinkCarrierLost();
    }
    int64_t now = LinkNowUs();
    if (KeyQueueEmpty()) readSinceEmpty = 0;
    readSinceEmpty += static_cast<size_t>(n);
    std::string_view in(bytes, static_cast<size_t>(n));
    std::string data;
    if (LinkSettings.Telnet) {
        TelnetReceive(telnet, in, data);
        in = data;
    }
    if (scanning) {
        // Bytes held while they might begin the reply reach the decoder as
        // of when they came: an Escape held here is still a lone Escape.
        AnsiKeyEvents events;
        CtermScanFeed(scanner, in, now, keys, events);
        if (scanner.Found) LinkIsCterm = true;
        Deliver(events);
    } else {
        ToKeys(in, now);
    }
    return true;
}

bool LinkWantsInput() {
    if (KeyQueueEmpty()) readSinceEmpty = 0;
    return readSinceEmpty < MostUnreadKeys;
}

int64_t LinkInputExpiryUs() {
    int64_t key = AnsiKeyDeadlineUs(keys);
    int64_t reply = scanning ? CtermScanDeadlineUs(scanner) : -1;
    if (key < 0) return reply;
    if (reply < 0) return key;
    return key < reply ? key : reply;
}

void LinkExpireInput(int64_t nowUs) {
    if (scanning) {
        int64_t reply = CtermScanDeadlineUs(scanner);
        if (reply >= 0 && nowUs >= reply) {
            AnsiKeyEvents events;
            CtermScanFlush(scanner, keys, events);
            Deliver(events);
        }
    }
    AnsiKeyEvents events;
    AnsiKeyExpire(keys, nowUs, events);
    Deliver(events);
}

bool LinkTakeKeySeen() {
    bool seen = keySeen;
    keySeen = false;
    return seen;
}

bool LinkTakeBreakSeen() {
    bool seen = breakSeen;
    breakSeen = false;
    return seen;
}

void DetectCterm(int64_t timeoutUs) {
    scanning = true;
    LinkSend(CtermQuery);
    int64_t deadline = LinkNowUs() + timeoutUs;
    LinkFlushUntil(deadline);
    while (!scanner.Found && !scanner.OtherReply) {
        int64_t now = LinkNowUs();
        if (now >= deadline) break;
        pollfd p{LinkSettings.InputFd, POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>((deadline - now) / 1000 + 1));
        if (ready > 0) LinkReadInput();
    }
    // A reply that comes later still never reaches a field: the key
    // decoder swallows every sequence it has no key for.
    StopScanning();
}
