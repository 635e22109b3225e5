// The speaker on a CTerm: tones as "ANSI" music, CSI | <music> SO (0x0E),
// played in the background (MB) so that the terminal goes on showing what
// follows. Notes are the nearest of CTerm's seven octaves (C in octave 0 is
// 65.4 Hz, B in octave 6 7902 Hz; lower and higher tones take the end
// notes); each length is the tempo (T32-255) and note length (L1-64, dotted
// or not) that comes nearest to the milliseconds, played legato (ML) so
// that a note lasts its whole length. SyncTERM plays a note for whole
// milliseconds, (240000, dotted 360000) / tempo / length with each
// division's fraction dropped; of lengths that come out alike, the one that
// is exact on paper too is taken. No I/O here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct AnsiTone {
    int Hz;  // 0: silence
    int Ms;
};

// The music sequence that plays these tones one after another; empty when
// there is nothing to play (no tones, or none of at least 1 ms).
std::string AnsiMusic(const AnsiTone* tones, size_t count);
std::string AnsiMusic(int hz, int ms);

// The note and length chosen for a tone, as the music string spells them
// (e.g. "T125O4L64A" for 1800 Hz, 30 ms) and the milliseconds CTerm will
// actually play.
struct AnsiNote {
    std::string Text;
    int PlayedMs;
};
AnsiNote AnsiMusicNote(int hz, int ms);

// Following the speaker as the console drives it (a tone starts, changes or
// stops at a moment of the program's time), since a tone's length is known
// only when it ends: each change gives the music for the tone or silence
// that just ended, and the terminal plays the tune a constant shift behind
// the program, every note starting at its own moment plus that shift.
//
// A tune begins with a rest of AnsiMusicLeadMs before its first tone, so
// that each later piece, sent as it ends, reaches the terminal while the
// piece before it still plays: the terminal's queue never runs dry between
// the tones, which would put off everything after. A silence is sent only
// while the terminal still has music to play; after a longer one (or before
// the first tone) the next tone begins a tune afresh.
//
// Each piece's length is what brings the terminal's music to the end of the
// piece on the program's time, so that CTerm's whole milliseconds never add
// up. A piece shorter than half of CTerm's shortest note is left out, its
// time going to the piece after it: CTerm would play it 14 ms long, as a
// note of its own.
constexpr int AnsiMusicLeadMs = 200;
// T255 L64: 240000 / 255 / 64, in CTerm's whole milliseconds.
constexpr int AnsiShortestNoteMs = 14;
struct AnsiToneFollower {
    int Hz = 0;               // what sounds now; 0: silence
    int64_t SinceUs = 0;      // since when, on the program's time
    int64_t ShiftUs = 0;      // the terminal plays the program's moment t at t + ShiftUs
    int64_t QueueEndUs = -1;  // when the terminal's music runs out (-1: none sent)
};
// The speaker changes to `hz` (0: off) at the program's moment programUs;
// nowUs is the clock as the music goes out (the same clock, never earlier).
// The music to send now, often empty.
std::string AnsiToneChange(AnsiToneFollower& follower, int hz, int64_t programUs, int64_t nowUs);
// How much of the music sent is still to play at nowUs, taking each string
// to reach the terminal as it is sent.
int64_t AnsiMusicLeftUs(const AnsiToneFollower& follower, int64_t nowUs);
