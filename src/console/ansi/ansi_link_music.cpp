// The speaker on the link: a CTerm hears the tones as ANSI music in the
// background; any other terminal hears nothing. The program's timing is the
// same either way: its pauses are the console's, not the terminal's.
//
// A tone's length is known only when the next one starts, so the tones
// between two silences go out together as one piece of music when the
// silence begins (a chirp a few milliseconds late rather than cut up).
#include <vector>

#include "console/ansi/ansi_link_parts.h"
#include "console/ansi/ansi_music.h"

namespace {

int soundingHz = 0;
int64_t soundingSinceUs = 0;
std::vector<AnsiTone> piece;
int pieceMs = 0;
// A tune that never pauses still reaches the caller in pieces this long.
constexpr int LongestPieceMs = 1000;

void SendPiece() {
    if (piece.empty()) return;
    std::string music = AnsiMusic(piece.data(), piece.size());
    piece.clear();
    pieceMs = 0;
    if (!music.empty()) {
        LinkSend(music);
        LinkFlushSome();
    }
}

void EndSoundingTone(int64_t now) {
    if (soundingHz <= 0) return;
    int64_t ms = (now - soundingSinceUs + 500) / 1000;
    if (ms <= 0) return;
    piece.push_back({soundingHz, static_cast<int>(ms)});
    pieceMs += static_cast<int>(ms);
}

}  // namespace

void LinkTone(int hz) {
    if (!LinkIsCterm || !LinkUp) return;
    if (hz < 0) hz = 0;
    if (hz == soundingHz) return;
    int64_t now = LinkNowUs();
    EndSoundingTone(now);
    soundingHz = hz;
    soundingSinceUs = now;
    if (hz == 0 || pieceMs >= LongestPieceMs) SendPiece();
}

void LinkFlushMusic() {
    if (!LinkIsCterm) return;
    EndSoundingTone(LinkNowUs());
    soundingHz = 0;
    SendPiece();
}
