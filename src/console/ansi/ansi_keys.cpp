#include "console/ansi/ansi_keys.h"

#include <cstring>

namespace {

enum Phase : uint8_t {
    Ground,
    Escape,      // ESC
    Csi,         // ESC [
    CsiBracket,  // ESC [ [
    Ss3,         // ESC O
};

constexpr uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80, PgDn = 81, Ins = 82,
                  Del = 83, F1 = 59, F6 = 64, F11 = 133, F12 = 134, ShiftTab = 15;

void Extended(AnsiKeyEvents& events, uint8_t scanCode) {
    events.Keys += '\0';
    events.Keys += static_cast<char>(scanCode);
}

void Keep(AnsiKeyDecoder& d, uint8_t byte) {
    if (d.Length < sizeof d.Sequence)
        d.Sequence[d.Length++] = byte;
    else
        d.Overlong = true;
}

// The scan code of the key a final byte names, in ESC [ or ESC O form; 0 for none.
uint8_t LetterKey(uint8_t final) {
    switch (final) {
        case 'A': return Up;
        case 'B': return Down;
        case 'C': return Right;
        case 'D': return Left;
        case 'H': return Home;
        case 'F': return End;
        case 'P': return F1;
        case 'Q': return F1 + 1;
        case 'R': return F1 + 2;
        case 'S': return F1 + 3;
        default: return 0;
    }
}

// The scan code of ESC [ n ~.
uint8_t TildeKey(int n) {
    switch (n) {
        case 1: case 7: return Home;
        case 2: return Ins;
        case 3: return Del;
        case 4: case 8: return End;
        case 5: return PgUp;
        case 6: return PgDn;
        case 11: case 12: case 13: case 14: case 15: return static_cast<uint8_t>(F1 + n - 11);
        case 17: case 18: case 19: case 20: case 21: return static_cast<uint8_t>(F6 + n - 17);
        case 23: return F11;
        case 24: return F12;
        default: return 0;
    }
}

// A finished ESC [ sequence: its key, or nothing (swallowed).
void FinishCsi(const AnsiKeyDecoder& d, uint8_t final, AnsiKeyEvents& events) {
    if (d.Overlong) return;
    // Parameters: digits and ';' only (a modifier as in "1;5" is allowed and
    // ignored); private markers (< = > ?) and intermediates are not keys.
    int first = -1;
    bool inFirst = true;
    for (uint8_t i = 0; i < d.Length; ++i) {
        uint8_t b = d.Sequence[i];
        if (b == ';') {
            inFirst = false;
        } else if (b >= '0' && b <= '9') {
            if (inFirst) first = (first < 0 ? 0 : first * 10) + (b - '0');
            if (first > 999) return;
        } else {
            return;
        }
    }
    uint8_t key = 0;
    if (final == '~') {
        key = TildeKey(first);
    } else if (final == 'K') {
        key = End;  // SyncTERM
    } else if (final == 'V') {
        key = PgUp;  // SyncTERM
    } else if (final == 'U') {
        key = PgDn;  // SyncTERM
    } else if (final == '@') {
        key = Ins;  // SyncTERM
    } else if (final == 'Z') {
        key = ShiftTab;
    } else {
        key = LetterKey(final);
    }
    if (key != 0) Extended(events, key);
}

void FinishSs3(const AnsiKeyDecoder& d, uint8_t final, AnsiKeyEvents& events) {
    if (d.Overlong) return;
    for (uint8_t i = 0; i < d.Length; ++i)
        if (!((d.Sequence[i] >= '0' && d.Sequence[i] <= '9') || d.Sequence[i] == ';')) return;
    if (uint8_t key = LetterKey(final)) Extended(events, key);
}

// The PC's Alt scan code for a letter or digit; 0 for other bytes.
uint8_t AltKey(uint8_t byte) {
    static const uint8_t Letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    if (byte >= 'a' && byte <= 'z') return Letters[byte - 'a'];
    if (byte >= 'A' && byte <= 'Z') return Letters[byte - 'A'];
    if (byte >= '1' && byte <= '9') return static_cast<uint8_t>(120 + byte - '1');
    if (byte == '0') return 129;
    return 0;
}

void Begin(AnsiKeyDecoder& d, Phase phase) {
    d.Phase = phase;
    d.Length = 0;
    d.Overlong = false;
}

void GroundByte(AnsiKeyDecoder& d, uint8_t byte, int64_t nowUs, AnsiKeyEvents& events) {
    if (d.AfterCr) {
        d.AfterCr = false;
        if (byte == '\n' || byte == 0) return;  // CR LF, CR NUL: the same Enter
    }
    switch (byte) {
        case 0x1B:
            Begin(d, Escape);
            d.StartedUs = nowUs;
            return;
        case '\r':
            events.Keys += '\r';
            d.AfterCr = true;
            return;
        case '\n': events.Keys += '\r'; return;
        case 0: return;
        case 3: ++events.Breaks; return;
        case 0x7F: events.Keys += '\b'; return;
        default: events.Keys += static_cast<char>(byte); return;
    }
}

}  // namespace

void AnsiKeyReset(AnsiKeyDecoder& decoder) {
    int64_t wait = decoder.EscapeWaitUs;
    decoder = AnsiKeyDecoder{};
    decoder.EscapeWaitUs = wait;
}

int64_t AnsiEscapeWaitFromText(const char* text) {
    if (text == nullptr || *text == '\0') return AnsiEscapeWaitUs;
    int64_t ms = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return AnsiEscapeWaitUs;
        ms = ms * 10 + (*p - '0');
        if (ms > 10000) return AnsiEscapeWaitUs;
    }
    return ms >= 1 ? ms * 1000 : AnsiEscapeWaitUs;
}

int64_t AnsiKeyDeadlineUs(const AnsiKeyDecoder& d) {
    if (d.Phase == Ground) return -1;
    return d.StartedUs + (d.Phase == Escape ? d.EscapeWaitUs : AnsiSequenceWaitUs);
}

void AnsiKeyExpire(AnsiKeyDecoder& d, int64_t nowUs, AnsiKeyEvents& events) {
    if (d.Phase == Ground || nowUs < AnsiKeyDeadlineUs(d)) return;
    if (d.Phase == Escape) events.Keys += '\x1b';
    Begin(d, Ground);
}

void AnsiKeyFeed(AnsiKeyDecoder& d, uint8_t byte, int64_t nowUs, AnsiKeyEvents& events) {
    AnsiKeyExpire(d, nowUs, events);
    switch (d.Phase) {
        case Ground: GroundByte(d, byte, nowUs, events); return;
        case Escape:
            if (byte == '[') {
                Begin(d, Csi);
            } else if (byte == 'O') {
                Begin(d, Ss3);
            } else if (uint8_t alt = AltKey(byte)) {
                // A terminal's Alt (meta) sends ESC before the key.
                Extended(events, alt);
                Begin(d, Ground);
            } else if (byte >= 0x20 && byte < 0x7F) {
                Begin(d, Ground);  // Alt with a key the PC gives nothing for
            } else {
                // Escape was a key of its own; this byte starts afresh.
                events.Keys += '\x1b';
                Begin(d, Ground);
                GroundByte(d, byte, nowUs, events);
            }
            return;
        case Csi:
            if (d.Length == 0 && byte == '[') {
                Begin(d, CsiBracket);
            } else if (byte >= 0x20 && byte <= 0x3F) {
                Keep(d, byte);
            } else if (byte >= 0x40 && byte <= 0x7E) {
                FinishCsi(d, byte, events);
                Begin(d, Ground);
            } else {
                // Not a sequence after all: what came of it is dropped.
                Begin(d, Ground);
                GroundByte(d, byte, nowUs, events);
            }
            return;
        case CsiBracket:
            Begin(d, Ground);
            if (byte >= 'A' && byte <= 'E') {
                Extended(events, static_cast<uint8_t>(F1 + byte - 'A'));  // Linux console F1-F5
            } else if (byte < 0x40 || byte > 0x7E) {
                GroundByte(d, byte, nowUs, events);
            }
            return;
        case Ss3:
            if (byte >= 0x20 && byte <= 0x3F) {
                Keep(d, byte);
            } else if (byte >= 0x40 && byte <= 0x7E) {
                FinishSs3(d, byte, events);
                Begin(d, Ground);
            } else {
                Begin(d, Ground);
                GroundByte(d, byte, nowUs, events);
            }
            return;
        default: Begin(d, Ground); return;
    }
}
