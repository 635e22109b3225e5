#include "cterm_music_queue.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double OctaveC[7] = {65.406, 130.810, 261.620, 523.250, 1046.500, 2093.000, 4186.000};
constexpr std::string_view Allowed = "aAbBcCdDeEfFgGlLmMnNoOpPsStT0123456789.-+#<> ";
constexpr std::string_view Letters = "C D EF G A B";  // semitone of each letter

// The decimal number at text[at...], moving `at` past it; -1 if none.
int Number(std::string_view text, size_t& at) {
    if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return -1;
    int value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        value = std::min(value * 10 + (text[at] - '0'), 100000);
        ++at;
    }
    return value;
}

void Queue(CtermMusicQueue& q, int note, int length, bool dotted, int64_t arrivalUs, std::string_view music) {
    if (!q.Background) q.Problems.push_back("played in the foreground: " + std::string(music));
    length = std::clamp(length, 1, 64);
    int wholeMs = (dotted ? 360000 : 240000) / q.Tempo;
    int ms = wholeMs / length;
    int restMs = q.Shape == CtermMusicQueue::Legato ? 0 : q.Shape == CtermMusicQueue::Staccato ? ms / 4 : ms / 8;
    int64_t start = std::max(arrivalUs, q.EndUs);
    q.EndUs = start + int64_t{ms} * 1000;
    if (note < 0 || note > 71 || ms - restMs <= 0) return;
    int64_t soundUs = int64_t{ms - restMs} * 1000;
    if (!q.Sounds.empty()) {
        HeardSound& last = q.Sounds.back();
        if (last.Note == note && last.OnUs + last.LengthUs == start) {
            last.LengthUs += soundUs;
            return;
        }
    }
    q.Sounds.push_back({start, soundUs, note});
}

}  // namespace

double CtermNoteHz(int note) { return OctaveC[note / 12] * std::pow(2.0, (note % 12) / 12.0); }

void CtermPlay(CtermMusicQueue& q, std::string_view music, int64_t arrivalUs) {
    for (char c : music)
        if (Allowed.find(c) == std::string_view::npos) {
            q.Problems.push_back("a character CTerm drops the string for: " + std::string(music));
            return;
        }
    size_t at = 0;
    while (at < music.size()) {
        char command = static_cast<char>(std::toupper(static_cast<unsigned char>(music[at++])));
        switch (command) {
            case 'M': {
                char what = at < music.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(music[at]))) : 0;
                if (what == 'F' || what == 'B') q.Background = what == 'B';
                if (what == 'N') q.Shape = CtermMusicQueue::Normal;
                if (what == 'L') q.Shape = CtermMusicQueue::Legato;
                if (what == 'S') q.Shape = CtermMusicQueue::Staccato;
                if (what == 'F' || what == 'B' || what == 'N' || what == 'L' || what == 'S') ++at;
                break;
            }
            case 'T': {
                int value = Number(music, at);
                if (value >= 0) q.Tempo = std::clamp(value, 32, 255);
                break;
            }
            case 'O': {
                int value = Number(music, at);
                if (value >= 0) q.Octave = std::min(value, 6);
                break;
            }
            case 'L': {
                int value = Number(music, at);
                if (value >= 0) q.Length = std::clamp(value, 1, 64);
                break;
            }
            case '<': q.Octave = std::max(q.Octave - 1, 0); break;
            case '>': q.Octave = std::min(q.Octave + 1, 6); break;
            case 'N':
            case 'A':
            case 'B':
            case 'C':
            case 'D':
            case 'E':
            case 'F':
            case 'G':
            case 'P': {
                int note = -1;
                if (command == 'N') {
                    int value = Number(music, at);
                    note = value > 0 ? value : -1;  // N0 is a pause
                } else if (command != 'P') {
                    note = q.Octave * 12 + static_cast<int>(Letters.find(command));
                }
                int length = q.Length;
                bool dotted = false;
                for (;;) {
                    if (at >= music.size()) break;
                    char m = music[at];
                    if (m == '+' || m == '#') {
                        if (note >= 0) ++note;
                        ++at;
                    } else if (m == '-') {
                        if (note >= 0) --note;
                        ++at;
                    } else if (m == '.') {
                        dotted = true;
                        ++at;
                    } else if (std::isdigit(static_cast<unsigned char>(m))) {
                        length = Number(music, at);
                    } else {
                        break;
                    }
                }
                Queue(q, note, length, dotted, arrivalUs, music);
                break;
            }
            default: break;  // blanks
        }
    }
}

void CtermFeed(CtermMusicQueue& q, std::string_view bytes, int64_t arrivalUs) {
    enum { Text, Escape, Csi, Music };
    for (char c : bytes) {
        switch (q.Phase) {
            case Text:
                if (c == '\033') q.Phase = Escape;
                break;
            case Escape:
                q.Phase = c == '[' ? Csi : Text;
                q.Sequence.clear();
                break;
            case Csi:
                if (c == '|' && q.Sequence.empty()) {
                    q.Phase = Music;
                } else if (c >= 0x40 && c <= 0x7E) {
                    q.Phase = Text;  // some other control sequence
                } else {
                    q.Sequence += c;
                }
                break;
            case Music:
                if (c == 0x0E) {
                    CtermPlay(q, q.Sequence, arrivalUs);
                    q.Sequence.clear();
                    q.Phase = Text;
                } else {
                    q.Sequence += c;
                }
                break;
        }
    }
}

void CtermFeedLink(CtermMusicQueue& q, const std::vector<TimedBytes>& written, int64_t bytesPerSecond) {
    if (bytesPerSecond <= 0) {
        for (const TimedBytes& chunk : written) CtermFeed(q, chunk.Bytes, chunk.AtUs);
        return;
    }
    // In whole microseconds a byte: the link's own pace, to a microsecond.
    double carriedUs = 0;
    for (const TimedBytes& chunk : written)
        for (char c : chunk.Bytes) {
            carriedUs = std::max(carriedUs, static_cast<double>(chunk.AtUs)) + 1e6 / static_cast<double>(bytesPerSecond);
            CtermFeed(q, std::string_view(&c, 1), static_cast<int64_t>(std::ceil(carriedUs)));
        }
}
