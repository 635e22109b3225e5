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
constexpr double LongestNoteMs = 240000.0 / MinTempo * 1.5;

struct Length {
    int Tempo, Reciprocal;
    bool Dotted;
    double Ms;
};

double LengthMs(int tempo, int reciprocal, bool dotted) {
    return 240000.0 / (tempo * reciprocal) * (dotted ? 1.5 : 1.0);
}

// The tempo and note length nearest to `ms`; of equals, the one that keeps
// the tempo and length already set.
Length NearestLength(double ms, int tempoNow, int lengthNow) {
    Length best{tempoNow, lengthNow, false, LengthMs(tempoNow, lengthNow, false)};
    double bestError = std::fabs(best.Ms - ms);
    for (int tempo = MinTempo; tempo <= MaxTempo; ++tempo)
        for (int reciprocal = 1; reciprocal <= MaxLength; ++reciprocal)
            for (bool dotted : {false, true}) {
                double played = LengthMs(tempo, reciprocal, dotted);
                double error = std::fabs(played - ms);
                // Changing the tempo or the length costs bytes: only for a gain.
                int changes = (tempo != tempoNow) + (reciprocal != lengthNow);
                int bestChanges = (best.Tempo != tempoNow) + (best.Reciprocal != lengthNow);
                if (error < bestError - 1e-9 || (std::fabs(error - bestError) <= 1e-9 && changes < bestChanges)) {
                    best = {tempo, reciprocal, dotted, played};
                    bestError = error;
                }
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

// Appends one tone (possibly as several notes when it is longer than one
// note can be) and returns the milliseconds it will play for.
double AppendTone(std::string& text, MusicState& state, int hz, int ms) {
    double played = 0;
    double left = ms;
    while (left >= 0.5) {
        double piece = left > LongestNoteMs ? LongestNoteMs / 1.5 : left;
        Length length = NearestLength(piece, state.Tempo, state.Length);
        if (length.Tempo != state.Tempo) text += "T" + std::to_string(length.Tempo);
        state.Tempo = length.Tempo;
        if (hz > 0) {
            Pitch pitch = NearestPitch(hz);
            if (pitch.Octave != state.Octave) text += "O" + std::to_string(pitch.Octave);
            state.Octave = pitch.Octave;
            if (length.Reciprocal != state.Length) text += "L" + std::to_string(length.Reciprocal);
            state.Length = length.Reciprocal;
            text += NoteNames[pitch.Semitone];
        } else {
            if (length.Reciprocal != state.Length) text += "L" + std::to_string(length.Reciprocal);
            state.Length = length.Reciprocal;
            text += "P";
        }
        if (length.Dotted) text += ".";
        played += length.Ms;
        left -= length.Ms;
        if (length.Ms <= 0) break;
    }
    return played;
}

}  // namespace

AnsiNote AnsiMusicNote(int hz, int ms) {
    AnsiNote note;
    MusicState state;
    // Every string sets its own tempo, length and octave: nothing is assumed
    // of what an earlier one left.
    state.Tempo = state.Length = state.Octave = -1;
    note.PlayedMs = ms > 0 ? AppendTone(note.Text, state, hz < 0 ? 0 : hz, ms) : 0;
    return note;
}

std::string AnsiMusic(const AnsiTone* tones, size_t count) {
    std::string body;
    MusicState state;
    state.Tempo = state.Length = state.Octave = -1;
    for (size_t i = 0; i < count; ++i)
        if (tones[i].Ms > 0) AppendTone(body, state, tones[i].Hz < 0 ? 0 : tones[i].Hz, tones[i].Ms);
    if (body.empty()) return body;
    return "\033[|MBML" + body + "\x0e";
}

std::string AnsiMusic(int hz, int ms) {
    AnsiTone tone{hz, ms};
    return AnsiMusic(&tone, 1);
}

std::string AnsiToneChange(AnsiToneFollower& f, int hz, int64_t nowUs) {
    if (hz < 0) hz = 0;
    if (hz == f.Hz) return {};
    std::string music;
    int64_t elapsedMs = (nowUs - f.SinceUs) / 1000;
    if (elapsedMs > 0) {
        int ms = elapsedMs > 3600000 ? 3600000 : static_cast<int>(elapsedMs);
        if (f.Hz > 0)
            music = AnsiMusic(f.Hz, ms);
        else if (f.Started && ms <= AnsiMusicLongestPauseMs)
            music = AnsiMusic(0, ms);
    }
    if (hz > 0) f.Started = true;
    f.Hz = hz;
    f.SinceUs = nowUs;
    return music;
}
