// What the link does with the bytes the terminal sent: telnet commands taken
// out when the link is telnet (the window sizes it reports kept), the
// terminal's answers to the link's questions taken out, and the rest turned
// into the PC's key bytes. The answers are looked for all through the run,
// so that one that comes late never reaches a field as keys. The transport
// reads the bytes.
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

}  // namespace

void ResetLinkDecoding() {
    telnet = TelnetReceiver{};
    keys.EscapeWaitUs = LinkSettings.EscapeWaitUs;
    AnsiKeyReset(keys);
    scanner = CtermReplyScanner{};
    scanner.EscapeWaitUs = LinkSettings.EscapeWaitUs;
    readSinceEmpty = 0;
}

void LinkDecodeBytes(std::string_view in, int64_t now) {
    if (KeyQueueEmpty()) readSinceEmpty = 0;
    readSinceEmpty += in.size();
    std::string data;
    unsigned sizes = telnet.WindowSizes;
    if (LinkSettings.Telnet) {
        TelnetReceive(telnet, in, data);
        in = data;
    }
    unsigned positions = scanner.Positions;
    // Bytes held while they might begin an answer reach the decoder as of
    // when they came: an Escape held here is still a lone Escape.
    AnsiKeyEvents events;
    CtermScanFeed(scanner, in, now, keys, events);
    Deliver(events);
    if (telnet.WindowSizes != sizes || scanner.Positions != positions) LinkSizeNews();
}

const CtermReplyScanner& LinkAnswers() { return scanner; }

const TelnetReceiver& LinkTelnet() { return telnet; }

bool LinkWantsInput() {
    if (KeyQueueEmpty()) readSinceEmpty = 0;
    return readSinceEmpty < MostUnreadKeys;
}

int64_t LinkInputExpiryUs() {
    return Earlier(AnsiKeyDeadlineUs(keys), CtermScanDeadlineUs(scanner));
}

void LinkExpireInput(int64_t nowUs) {
    int64_t reply = CtermScanDeadlineUs(scanner);
    if (reply >= 0 && nowUs >= reply) {
        AnsiKeyEvents events;
        CtermScanFlush(scanner, keys, events);
        Deliver(events);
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

void LinkWaitFor(int64_t deadlineUs, bool (*done)()) {
    for (;;) {
        LinkActOnSignals();
        LinkExpireInput(LinkNowUs());
        if (done()) return;
        int64_t now = LinkNowUs();
        if (now >= deadlineUs) return;
        bool flushing = LinkOutputPending();
        unsigned woke = Transport->Wait(Earlier(deadlineUs, LinkInputExpiryUs()), LinkWantsInput(), flushing);
        if (woke & (WokeInput | WokeHangUp)) {
            if (!LinkReadInput() && (woke & WokeHangUp)) LinkCarrierLost();
        }
        if (woke & WokeRoom) LinkFlushSome();
    }
}
