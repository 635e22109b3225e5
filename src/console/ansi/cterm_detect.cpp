#include "console/ansi/cterm_detect.h"

#include <cstring>

namespace {

constexpr char CtermPrefix[] = "\033[=67;84;101;114;109";
constexpr size_t CtermPrefixLength = sizeof CtermPrefix - 1;

enum class Verdict { MayBe, Reply, NotReply };

// Whether the held bytes are, or may still become, a device-attributes
// reply: ESC [ then one of = ? > then digits and ';' up to 'c'.
Verdict Judge(const char* held, size_t length) {
    if (held[0] != '\033') return Verdict::NotReply;
    if (length >= 2 && held[1] != '[') return Verdict::NotReply;
    if (length >= 3 && held[2] != '=' && held[2] != '?' && held[2] != '>') return Verdict::NotReply;
    for (size_t i = 3; i < length; ++i) {
        char c = held[i];
        if (c == 'c' && i == length - 1) return Verdict::Reply;
        if (!((c >= '0' && c <= '9') || c == ';')) return Verdict::NotReply;
    }
    return Verdict::MayBe;
}

void TakeReply(CtermReplyScanner& s) {
    const char* held = s.Held;
    size_t length = s.Length;
    if (length > CtermPrefixLength && std::memcmp(held, CtermPrefix, CtermPrefixLength) == 0 &&
        (held[CtermPrefixLength] == ';' || held[CtermPrefixLength] == 'c')) {
        s.Found = true;
        s.Version.clear();
        for (size_t i = CtermPrefixLength + 1; i + 1 < length; ++i) s.Version += held[i] == ';' ? '.' : held[i];
    } else {
        s.OtherReply = true;
    }
    s.Length = 0;
}

// Where the bytes that are not a reply go, each with the time it arrived.
struct Sink {
    std::string* Text = nullptr;
    AnsiKeyDecoder* Keys = nullptr;
    AnsiKeyEvents* Events = nullptr;
    void Put(char c, int64_t atUs) const {
        if (Text != nullptr) *Text += c;
        if (Keys != nullptr) AnsiKeyFeed(*Keys, static_cast<uint8_t>(c), atUs, *Events);
    }
};

// Held bytes go on as of when the first of them came, so that a lone ESC
// held here is still lone to the key decoder.
void Release(CtermReplyScanner& s, const Sink& sink) {
    for (uint8_t i = 0; i < s.Length; ++i) sink.Put(s.Held[i], s.HeldSinceUs);
    s.Length = 0;
}

// A byte that is not held: an ESC starts a hold, anything else goes on.
void Start(CtermReplyScanner& s, char c, int64_t nowUs, const Sink& sink) {
    if (c == '\033') {
        s.Held[s.Length++] = c;
        s.HeldSinceUs = nowUs;
    } else {
        sink.Put(c, nowUs);
    }
}

void Feed(CtermReplyScanner& s, std::string_view in, int64_t nowUs, const Sink& sink) {
    for (char c : in) {
        if (s.Length > 0 && nowUs >= CtermScanDeadlineUs(s)) Release(s, sink);
        if (s.Length == 0) {
            Start(s, c, nowUs, sink);
            continue;
        }
        s.Held[s.Length++] = c;
        Verdict verdict = Judge(s.Held, s.Length);
        if (verdict == Verdict::Reply) {
            TakeReply(s);
        } else if (verdict == Verdict::NotReply || s.Length == sizeof s.Held) {
            // Not a reply: everything before this byte goes on, and this
            // byte starts afresh (it may be the ESC of a reply).
            s.Length--;
            Release(s, sink);
            Start(s, c, nowUs, sink);
        }
    }
}

}  // namespace

void CtermScanFeed(CtermReplyScanner& s, std::string_view in, int64_t nowUs, std::string& passOn) {
    Sink sink;
    sink.Text = &passOn;
    Feed(s, in, nowUs, sink);
}

void CtermScanFeed(CtermReplyScanner& s, std::string_view in, int64_t nowUs, AnsiKeyDecoder& keys,
                   AnsiKeyEvents& events) {
    Sink sink;
    sink.Keys = &keys;
    sink.Events = &events;
    Feed(s, in, nowUs, sink);
}

int64_t CtermScanDeadlineUs(const CtermReplyScanner& s) {
    if (s.Length == 0) return -1;
    // ESC or ESC [ may be a key; past ESC [ = (or ? or >) it is a reply.
    return s.HeldSinceUs + (s.Length < 3 ? s.EscapeWaitUs : CtermReplyWaitUs);
}

void CtermScanFlush(CtermReplyScanner& s, std::string& passOn) {
    Sink sink;
    sink.Text = &passOn;
    Release(s, sink);
}

void CtermScanFlush(CtermReplyScanner& s, AnsiKeyDecoder& keys, AnsiKeyEvents& events) {
    Sink sink;
    sink.Keys = &keys;
    sink.Events = &events;
    Release(s, sink);
}
