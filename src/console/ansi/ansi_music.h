// The speaker on a CTerm: tones as "ANSI" music, CSI | <music> SO (0x0E),
// played in the background (MB) so that the terminal goes on showing what
// follows. Notes are the nearest of CTerm's seven octaves (C in octave 0 is
// 65.4 Hz, B in octave 6 7902 Hz; lower and higher tones take the end
// notes); each length is the tempo (T32-255) and note length (L1-64, dotted
// or not) that comes nearest to the milliseconds, played legato (ML) so
// that a note lasts its whole length. The shortest note CTerm plays is
// 240000 / (255 * 64) = 14.7 ms. No I/O here.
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
    double PlayedMs;
};
AnsiNote AnsiMusicNote(int hz, int ms);

// Following the speaker as the console drives it (a tone starts, changes or
// stops at a moment), since a tone's length is known only when it ends:
// each change gives the music for the tone that just ended, so CTerm plays
// the tune one note behind the program and in its rhythm. A silence between
// tones is sent as a pause when it is at most AnsiMusicLongestPauseMs (a
// longer one has let the terminal's music run out anyway); silence before
// the first tone is not sent.
constexpr int AnsiMusicLongestPauseMs = 2000;
struct AnsiToneFollower {
    int Hz = 0;            // what sounds now; 0: silence
    int64_t SinceUs = 0;   // since when
    bool Started = false;  // a tone has sounded
};
// The speaker changes to `hz` (0: off) at nowUs: the music to send now,
// often empty.
std::string AnsiToneChange(AnsiToneFollower& follower, int hz, int64_t nowUs);
