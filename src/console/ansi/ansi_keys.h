// Keys from an ANSI-BBS terminal's byte stream, turned into the console's key
// bytes: the character code, or 0 then the PC scan code for the extended keys
// (Home 71, Up 72, PgUp 73, Left 75, Right 77, End 79, Down 80, PgDn 81,
// Ins 82, Del 83, F1-F10 59-68, F11 133, F12 134, Shift-Tab 15). One byte at a
// time, with the time it arrived; no I/O here.
//
// - Cursor keys, Home, End, Insert, Delete, PgUp, PgDn and F-keys in their
//   ESC [ and ESC O forms, SyncTERM's (ESC [ H Home, ESC [ K End, ESC [ V
//   PgUp, ESC [ U PgDn, ESC [ @ Ins), the VT forms ESC [ n ~ and the Linux
//   console's ESC [ [ A-E; a modifier parameter (ESC [ 1 ; 5 C) gives the
//   plain key.
// - Escape on its own: an ESC with nothing after it within AnsiEscapeWaitUs,
//   or one followed by a control byte (ESC CR is Escape, then Enter).
// - ESC and a letter or digit is how terminals send Alt with it: the PC's
//   Alt key (0 and its scan code: Alt-A 30, Alt-X 45, Alt-1 120 ...); ESC
//   and another printable byte (an Alt key the PC has no code for) gives
//   nothing.
// - Any other escape sequence is swallowed whole, never typed.
// - Backspace arrives as 8 or 127: both give 8.
// - Enter arrives as CR, CR LF, CR NUL or a lone LF: always one 13.
// - Ctrl-C is the console's Ctrl-Break, not a key byte.
// - A NUL on its own gives nothing (a 0 in the key queue starts an extended
//   key); every other byte, 128-255 included, is passed on as it is.
#pragma once

#include <cstdint>
#include <string>

// How long an ESC waits for the rest of a sequence before it is a key,
// unless the link is given another wait (ESCDELAY).
constexpr int64_t AnsiEscapeWaitUs = 50000;
// The Escape wait ESCDELAY's text asks for (milliseconds, 1-10000);
// AnsiEscapeWaitUs when it is absent or not such a number.
int64_t AnsiEscapeWaitFromText(const char* text);
// How long a sequence already begun (ESC [ ...) may take to finish before
// what arrived of it is dropped.
constexpr int64_t AnsiSequenceWaitUs = 1000000;

struct AnsiKeyDecoder {
    uint8_t Phase = 0;          // where in a sequence the decoder stands
    uint8_t Sequence[16] = {};  // the sequence's bytes after ESC, kept while short
    uint8_t Length = 0;
    bool Overlong = false;      // more arrived than Sequence holds: it is swallowed
    bool AfterCr = false;       // the last byte was CR: an LF or NUL now is part of it
    int64_t StartedUs = 0;      // when the pending ESC arrived
    int64_t EscapeWaitUs = AnsiEscapeWaitUs;  // a lone Escape's wait on this link
};

// What the bytes fed so far produced.
struct AnsiKeyEvents {
    std::string Keys;    // key bytes for the key queue, in order
    int Breaks = 0;      // Ctrl-C seen this many times
};

// Back to the start; the Escape wait is kept.
void AnsiKeyReset(AnsiKeyDecoder& decoder);
// Feeds one byte that arrived at nowUs.
void AnsiKeyFeed(AnsiKeyDecoder& decoder, uint8_t byte, int64_t nowUs, AnsiKeyEvents& events);
// When what is pending becomes final (a lone Escape key, or a sequence that
// never finished dropped); -1 when nothing is pending. A waiting loop sleeps
// no longer than this and then calls AnsiKeyExpire.
int64_t AnsiKeyDeadlineUs(const AnsiKeyDecoder& decoder);
// Settles what is pending if its deadline has passed by nowUs.
void AnsiKeyExpire(AnsiKeyDecoder& decoder, int64_t nowUs, AnsiKeyEvents& events);
