// What the link does with the bytes the terminal sent: telnet commands taken
// out when the link is telnet, the terminal's answer to the
// device-attributes query taken out while it is awaited, and the rest
// turned into the PC's key bytes. The transport reads the bytes.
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
bool breakSeen = false;
// Bytes read since the program last had no key waiting.
size_t readSinceEmpty = 0;

void Deliver(const AnsiKeyEvents& events) {
    for (char c : events.Keys) PushKeyByte(static_cast<uint8_t>(c));
    if (events.Breaks > 0) {
        SignalBreak();
        breakSeen = true;
    }
}

void ToKeys(std::string_view bytes, int64_t now) {
    AnsiKeyEvents events;
    for (char c : bytes) AnsiKeyFeed(keys, static_cast<uint8_t>(c), now, events);
    Deliver(events);
}

}  // namespace

void ResetLinkDecoding() {
    telnet = TelnetReceiver{};
    keys.EscapeWaitUs = LinkSettings.EscapeWaitUs;
    AnsiKeyReset(keys);
    scanner = CtermReplyScanner{};
    scanner.EscapeWaitUs = LinkSettings.EscapeWaitUs;
    scanning = false;
    readSinceEmpty = 0;
}

void LinkDecodeBytes(std::string_view in, int64_t now) {
    if (KeyQueueEmpty()) readSinceEmpty = 0;
    readSinceEmpty += in.size();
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

bool LinkTakeBreakSeen() {
    bool seen = breakSeen;
    breakSeen = false;
    return seen;
}

bool LinkReadInput() {
    std::string bytes;
    LinkRead got = Transport->Read(bytes);
    if (got == LinkRead::Closed) LinkCarrierLost();  // the other end closed the link
    if (got == LinkRead::Nothing || bytes.empty()) return false;
    LinkDecodeBytes(bytes, LinkNowUs());
    return true;
}

void DetectCterm(int64_t timeoutUs) {
    scanning = true;
    LinkSend(CtermQuery);
    int64_t deadline = LinkNowUs() + timeoutUs;
    LinkFlushUntil(deadline);
    while (!scanner.Found && !scanner.OtherReply) {
        int64_t now = LinkNowUs();
        if (now >= deadline) break;
        unsigned woke = Transport->Wait(deadline, true, false);
        if (woke & (WokeInput | WokeHangUp)) {
            if (!LinkReadInput() && (woke & WokeHangUp)) LinkCarrierLost();
        }
    }
    scanning = false;
    // A reply that comes later still never reaches a field: the key
    // decoder swallows every sequence it has no key for.
    AnsiKeyEvents events;
    CtermScanFlush(scanner, keys, events);
    Deliver(events);
}
