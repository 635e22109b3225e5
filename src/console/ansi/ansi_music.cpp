#include "console/ansi/ansi_music.h"

#include <cmath>
#include <cstdlib>

namespace {

// CTerm's C of each octave, as its manual gives them; the other notes of an
// octave rise from it in equal semitones.
constexpr double OctaveC[7] = {65.406, 130.810, 261.620, 523.250, 1046.500, 2093.000, 4186.000};
constexpr const char* NoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

constexpr int MinTempo = 32, MaxTempo = 255, MaxLength = 64;
// One note of length 1, dotted, at the slowest tempo.
constexpr int LongestNoteMs = 360000 / MinTempo;
// The most of one tone that is sent: an hour.
constexpr double LongestToneMs = 3600000;

struct Length {
    int Tempo, Reciprocal;
    bool Dotted;
    int Ms;  // as CTerm plays it
};

// CTerm's whole milliseconds.
int PlayedMs(int tempo, int reciprocal, bool dotted) { return (dotted ? 360000 : 240000) / tempo / reciprocal; }

// The tempo and note length whose played length is nearest to `ms`; of
// equals, the one whose length on paper is nearest too, then the one that
// keeps the tempo and length already set (a change costs bytes).
Length NearestLength(double ms, int tempoNow, int lengthNow) {
    Length best{0, 0, false, 0};
    double bestError = 1e18, bestPaper = 1e18;
    int bestChanges = 3;
    for (int tempo = MinTempo; tempo <= MaxTempo; ++tempo)
        for (int reciprocal = 1; reciprocal <= MaxLength; ++reciprocal)
            for (bool dotted : {false, true}) {
                int played = PlayedMs(tempo, reciprocal, dotted);
                double error = std::fabs(played - ms);
                if (error > bestError + 1e-9) continue;
                double paper = std::fabs((dotted ? 360000.0 : 240000.0) / (tempo * reciprocal) - played);
                int changes = (tempo != tempoNow) + (reciprocal != lengthNow);
                bool better = error < bestError - 1e-9 ||
                              (paper < bestPaper - 1e-9 || (paper <= bestPaper + 1e-9 && changes < bestChanges));
                if (!better) continue;
                best = {tempo, reciprocal, dotted, played};
                bestError = error;
                bestPaper = paper;
                bestChanges = changes;
            }
    return best;
}

struct Pitch {
    int Octave, Semitone;
};

// The note nearest to hz on a log scale, within CTerm's seven octaves.
Pitch NearestPitch(int hz) {
    Pitch best{0, 0};
    double bestDistance = 1e9;
    for (int octave = 0; octave < 7; ++octave)
        for (int semitone = 0; semitone < 12; ++semitone) {
            double f = OctaveC[octave] * std::pow(2.0, semitone / 12.0);
            double distance = std::fabs(std::log2(hz / f));
            if (distance < bestDistance) {
                best = {octave, semitone};
                bestDistance = distance;
            }
        }
    return best;
}

struct MusicState {
    int Tempo = 120, Length = 4, Octave = 4;  // CTerm's defaults
};

// A music command letter and its number. (Appended piece by piece: GCC 12
// takes a literal joined to a temporary string for an overlapping copy
// at -O3, bug 105329.)
void AppendCommand(std::string& text, char command, int value) {
    text += command;
    text += std::to_string(value);
}

// Appends one tone (possibly as several notes when it is longer than one
// note can be) and returns the milliseconds CTerm will play it for.
int AppendTone(std::string& text, MusicState& state, int hz, double ms) {
    int played = 0;
    double left = ms;
    while (left >= 0.5) {
        double piece = left > LongestNoteMs ? LongestNoteMs / 1.5 : left;
        Length length = NearestLength(piece, state.Tempo, state.Length);
        if (length.Ms <= 0) break;
        if (length.Tempo != state.Tempo) AppendCommand(text, 'T', length.Tempo);
        state.Tempo = length.Tempo;
        Pitch pitch = hz > 0 ? NearestPitch(hz) : Pitch{state.Octave, -1};
        if (pitch.Octave != state.Octave) AppendCommand(text, 'O', pitch.Octave);
        state.Octave = pitch.Octave;
        if (length.Reciprocal != state.Length) AppendCommand(text, 'L', length.Reciprocal);
        state.Length = length.Reciprocal;
        text += pitch.Semitone < 0 ? "P" : NoteNames[pitch.Semitone];
        if (length.Dotted) text += ".";
        played += length.Ms;
        left -= length.Ms;
    }
    return played;
}

// Every string sets its own tempo, length and octave: nothing is assumed of
// what an earlier one left.
MusicState Unset() { return {-1, -1, -1}; }

std::string MusicString(const std::string& body) { return body.empty() ? body : "\033[|MBML" + body + "\x0e"; }

}  // namespace

AnsiNote AnsiMusicNote(int hz, int ms) {
    AnsiNote note{{}, 0};
    MusicState state = Unset();
    if (ms > 0) note.PlayedMs = AppendTone(note.Text, state, hz < 0 ? 0 : hz, ms);
    return note;
}

std::string AnsiMusic(const AnsiTone* tones, size_t count) {
    std::string body;
    MusicState state = Unset();
    for (size_t i = 0; i < count; ++i)
        if (tones[i].Ms > 0) AppendTone(body, state, tones[i].Hz < 0 ? 0 : tones[i].Hz, tones[i].Ms);
    return MusicString(body);
}

std::string AnsiMusic(int hz, int ms) {
    AnsiTone tone{hz, ms};
    return AnsiMusic(&tone, 1);
}

std::string AnsiToneChange(AnsiToneFollower& f, int hz, int64_t programUs, int64_t nowUs) {
    if (hz < 0) hz = 0;
    if (hz == f.Hz) return {};
    const int ended = f.Hz;
    const int64_t fromUs = f.SinceUs;
    f.Hz = hz;
    f.SinceUs = programUs;
    if (programUs <= fromUs) return {};

    std::string body;
    MusicState state = Unset();
    int64_t shiftUs = f.ShiftUs, queueEndUs = f.QueueEndUs;
    if (queueEndUs < nowUs) {
        // The terminal has nothing left to play: a silence is no more than
        // that, and a tone begins a tune.
        if (ended == 0) return {};
        int leadMs = AppendTone(body, state, 0, AnsiMusicLeadMs);
        queueEndUs = nowUs + int64_t{leadMs} * 1000;
        shiftUs = queueEndUs - fromUs;
    }
    // The terminal is to reach the program's end of the piece.
    double ms = static_cast<double>(programUs + shiftUs - queueEndUs) / 1000.0;
    if (ms * 2 < AnsiShortestNoteMs) return {};
    if (ms > LongestToneMs) ms = LongestToneMs;
    int played = AppendTone(body, state, ended, ms);
    f.ShiftUs = shiftUs;
    f.QueueEndUs = queueEndUs + int64_t{played} * 1000;
    return MusicString(body);
}

int64_t AnsiMusicLeftUs(const AnsiToneFollower& f, int64_t nowUs) {
    return f.QueueEndUs > nowUs ? f.QueueEndUs - nowUs : 0;
}
