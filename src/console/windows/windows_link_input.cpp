// The link's input on Windows: a thread of its own reads the caller's
// socket or the standard input (blocking reads; a pipe cannot be waited on)
// and hands the bytes over; here telnet commands are taken out when the link
// is telnet, the terminal's answers (device attributes, cursor reports)
// taken out, and the rest turned into the PC's key bytes. The same steps as
// the POSIX link's input (src/console/ansi/ansi_link_input.cpp).
#include <string>

#include "console/ansi/ansi_keys.h"
#include "console/ansi/ansi_link_parts.h"
#include "console/ansi/cterm_detect.h"
#include "console/ansi/telnet.h"
#include "console/console.h"
#include "console/windows/windows_link.h"

namespace {

TelnetReceiver telnet;
AnsiKeyDecoder keys;
CtermReplyScanner scanner;
bool scanning = false;
bool keySeen = false;
bool breakSeen = false;
// Bytes read since the program last had no key waiting; past this much the
// link is left unread until it has taken them.
size_t readSinceEmpty = 0;
constexpr size_t MostUnreadKeys = 64 * 1024;

// Shared with the reader's thread.
SRWLOCK arrivedLock = SRWLOCK_INIT;
std::string arrived;       // guarded by arrivedLock
bool linkClosed = false;   // guarded by arrivedLock
HANDLE inputEvent = nullptr;
HANDLE roomEvent = nullptr;  // the program took what the reader had
HANDLE reader = nullptr;

DWORD WINAPI ReadLink(void*) {
    const bool socket = LinkKindOnWindows() == WindowsLinkKind::Socket;
    char bytes[4096];
    for (;;) {
        // A flood of keys the program has not taken yet stays in the link.
        for (;;) {
            AcquireSRWLockExclusive(&arrivedLock);
            bool full = arrived.size() >= MostUnreadKeys;
            ReleaseSRWLockExclusive(&arrivedLock);
            if (!full) break;
            WaitForSingleObject(roomEvent, INFINITE);
        }
        int n = 0;
        if (socket) {
            n = recv(LinkSocket(), bytes, sizeof bytes, 0);
            if (n == SOCKET_ERROR) n = 0;  // reset or aborted: gone all the same
        } else {
            DWORD got = 0;
            n = ReadFile(LinkInputHandle(), bytes, sizeof bytes, &got, nullptr) ? static_cast<int>(got) : 0;
        }
        AcquireSRWLockExclusive(&arrivedLock);
        if (n > 0)
            arrived.append(bytes, static_cast<size_t>(n));
        else
            linkClosed = true;
        ReleaseSRWLockExclusive(&arrivedLock);
        SetEvent(inputEvent);
        if (n <= 0) return 0;
    }
}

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
    StartLinkReader();
}

HANDLE LinkInputEvent() { return inputEvent; }

void StartLinkReader() {
    if (reader != nullptr) return;
    inputEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    roomEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    reader = CreateThread(nullptr, 0, ReadLink, nullptr, 0, nullptr);
    if (reader == nullptr) LinkCarrierLost();
}

void TakeLinkBytes(std::string& bytes, bool& open) {
    AcquireSRWLockExclusive(&arrivedLock);
    bytes.swap(arrived);
    arrived.clear();
    open = !linkClosed || !bytes.empty();
    ReleaseSRWLockExclusive(&arrivedLock);
    if (!bytes.empty()) SetEvent(roomEvent);
}

bool LinkReadInput() {
    std::string bytes;
    bool open = true;
    TakeLinkBytes(bytes, open);
    if (!open) LinkCarrierLost();  // the other end closed the link
    if (bytes.empty()) return false;
    if (KeyQueueEmpty()) readSinceEmpty = 0;
    readSinceEmpty += bytes.size();
    int64_t now = LinkNowUs();
    std::string_view in(bytes);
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
        if (WaitForSingleObject(inputEvent, static_cast<DWORD>((deadline - now) / 1000 + 1)) == WAIT_OBJECT_0)
            LinkReadInput();
    }
    // A reply that comes later still never reaches a field: the key
    // decoder swallows every sequence it has no key for.
    StopScanning();
}
