// A CTerm's music queue as the tests hear it: the music strings (CSI |, the
// string, SO) picked out of the bytes as they arrive, each note appended to
// one queue that plays its notes one after another, a note starting when it
// has arrived and the one before has ended. Lengths are CTerm's own: whole
// milliseconds, (240000, or 360000 dotted) / tempo / note length, each
// division dropping its fraction, less the rest a normal (1/8) or staccato
// (1/4) note keeps; pitches are the notes of CTerm's table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct HeardSound {
    int64_t OnUs;      // when it begins at the terminal
    int64_t LengthUs;  // how long it sounds
    int Note;          // 0-71 (C of octave 0 is 0)
};

struct CtermMusicQueue {
    // The music state, kept from one string to the next as CTerm keeps it.
    int Tempo = 120, Length = 4, Octave = 4;
    enum Shape { Normal, Legato, Staccato } Shape = Normal;
    bool Background = false;
    // When the queue runs out.
    int64_t EndUs = 0;
    // What sounds, as it is queued: legato notes of one pitch that follow
    // each other without a gap are one sound.
    std::vector<HeardSound> Sounds;
    // Strings CTerm would have dropped (a character outside its set) or
    // played in the foreground (holding up the screen).
    std::vector<std::string> Problems;

    // The byte parser's state between feeds.
    int Phase = 0;
    std::string Sequence;
};

// Bytes that arrived at `arrivalUs`; anything but music is passed over.
void CtermFeed(CtermMusicQueue& queue, std::string_view bytes, int64_t arrivalUs);
// One music string (what stands between CSI | and SO) that arrived then.
void CtermPlay(CtermMusicQueue& queue, std::string_view music, int64_t arrivalUs);

// Chunks of bytes written to a link at these times, as they arrive at the
// far end of a link that carries bytesPerSecond (0: at once): each byte
// after the one before it, and never before it was written.
struct TimedBytes {
    int64_t AtUs;
    std::string Bytes;
};
void CtermFeedLink(CtermMusicQueue& queue, const std::vector<TimedBytes>& written, int64_t bytesPerSecond);

// The frequency of a note of CTerm's table.
double CtermNoteHz(int note);
