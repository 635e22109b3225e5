#include "console/ansi/cterm_detect.h"

#include <cstring>
#include <string_view>

namespace {

constexpr char CtermPrefix[] = "\033[=67;84;101;114;109";
constexpr size_t CtermPrefixLength = sizeof CtermPrefix - 1;

enum class Verdict { MayBe, Reply, NotReply };

bool Digit(char c) { return c >= '0' && c <= '9'; }

// ESC [ then one of = ? > then digits and ';' up to 'c' (device
// attributes), or digits and ';' up to 'R' (where the cursor is).
Verdict JudgeCsi(const char* held, size_t length) {
    bool attributes = length >= 3 && (held[2] == '=' || held[2] == '?' || held[2] == '>');
    for (size_t i = attributes ? 3 : 2; i < length; ++i) {
        char c = held[i];
        bool last = i == length - 1;
        if (last && attributes && c == 'c') return Verdict::Reply;
        if (last && !attributes && c == 'R' && i > 2) return Verdict::Reply;
        if (!(Digit(c) || c == ';')) return Verdict::NotReply;
    }
    return Verdict::MayBe;
}

// ESC P 0 or 1, $ r, the setting's printable text, ESC \.
Verdict JudgeDcs(const char* held, size_t length) {
    if (length >= 3 && held[2] != '0' && held[2] != '1') return Verdict::NotReply;
    if (length >= 4 && held[3] != '$') return Verdict::NotReply;
    if (length >= 5 && held[4] != 'r') return Verdict::NotReply;
    for (size_t i = 5; i < length; ++i) {
        char c = held[i];
        if (c == '\033') {
            if (i + 1 < length) return held[i + 1] == '\\' && i + 2 == length ? Verdict::Reply : Verdict::NotReply;
            return Verdict::MayBe;
        }
        if (c < 0x20 || c > 0x7E) return Verdict::NotReply;
    }
    return Verdict::MayBe;
}

// Whether the held bytes are, or may still become, one of the answers.
Verdict Judge(const char* held, size_t length) {
    if (held[0] != '\033') return Verdict::NotReply;
    if (length < 2) return Verdict::MayBe;
    if (held[1] == '[') return JudgeCsi(held, length);
    if (held[1] == 'P') return JudgeDcs(held, length);
    return Verdict::NotReply;
}

// The number at the start of `text` (0 when there is none), at most 9999.
int Number(const char* text, size_t length, size_t& used) {
    int value = 0;
    used = 0;
    while (used < length && Digit(text[used])) {
        if (value < 10000) value = value * 10 + (text[used] - '0');
        ++used;
    }
    return value > 9999 ? 9999 : value;
}

void TakeAttributes(CtermReplyScanner& s, const char* held, size_t length) {
    if (length > CtermPrefixLength && std::memcmp(held, CtermPrefix, CtermPrefixLength) == 0 &&
        (held[CtermPrefixLength] == ';' || held[CtermPrefixLength] == 'c')) {
        s.Found = true;
        s.Version.clear();
        for (size_t i = CtermPrefixLength + 1; i + 1 < length; ++i) s.Version += held[i] == ';' ? '.' : held[i];
    } else {
        s.OtherReply = true;
    }
}

// ESC [ row ; column R; a missing number counts as 1.
void TakePosition(CtermReplyScanner& s, const char* held, size_t length) {
    size_t used = 0;
    int row = Number(held + 2, length - 2, used);
    size_t at = 2 + used;
    int column = 1;
    if (at < length && held[at] == ';') column = Number(held + at + 1, length - at - 1, used);
    unsigned kept = s.Positions % CtermReplyScanner::PositionsKept;
    s.PositionRows[kept] = row > 0 ? row : 1;
    s.PositionColumns[kept] = column > 0 ? column : 1;
    ++s.Positions;
}

// ESC P 1 $ r <value><setting> ESC \; a refusal (ESC P 0 ...) says nothing.
void TakeSetting(CtermReplyScanner& s, const char* held, size_t length) {
    ++s.Settings;
    if (held[2] != '1') return;
    std::string_view text(held + 5, length - 7);
    auto value = [&](std::string_view setting, size_t skip) {
        std::string_view number = text.substr(skip, text.size() - skip - setting.size());
        size_t used = 0;
        int n = Number(number.data(), number.size(), used);
        return used == number.size() && used > 0 ? n : -1;
    };
    if (text.size() > 2 && text.substr(text.size() - 2) == "$~") s.StatusDisplayType = value("$~", 0);
    if (text.size() > 3 && text.substr(text.size() - 2) == "*r" && text[0] == ';') s.SpeedIndex = value("*r", 1);
}

void TakeReply(CtermReplyScanner& s) {
    if (s.Held[1] == 'P')
        TakeSetting(s, s.Held, s.Length);
    else if (s.Held[s.Length - 1] == 'R')
        TakePosition(s, s.Held, s.Length);
    else
        TakeAttributes(s, s.Held, s.Length);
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
    // ESC, ESC [ or ESC P may be a key; past that it is an answer.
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

long SpeedIndexBitsPerSecond(int index) {
    static constexpr long Rates[] = {0, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 76800, 115200};
    if (index < 0 || index >= static_cast<int>(sizeof Rates / sizeof Rates[0])) return 0;
    return Rates[index];
}
