// The speaker on the link: a CTerm hears the tones as ANSI music in the
// background, each tone sent as it ends, so that the tune keeps the
// program's rhythm one note behind; any other terminal hears nothing. The
// program's timing is the same either way: its pauses are the console's,
// not the terminal's.
#include "console/ansi/ansi_link_parts.h"
#include "console/ansi/ansi_music.h"

namespace {

AnsiToneFollower follower;
// When the music sent so far ends at the terminal, each piece played after
// the one before it.
int64_t musicEndsUs = 0;

void Change(int hz) {
    int64_t now = LinkNowUs();
    int64_t lengthUs = now - follower.SinceUs;
    std::string music = AnsiToneChange(follower, hz, now);
    if (music.empty()) return;
    musicEndsUs = (musicEndsUs > now ? musicEndsUs : now) + lengthUs;
    LinkSend(music);
    LinkFlushSome();
}

}  // namespace

void LinkTone(int hz) {
    if (!LinkIsCterm || !LinkUp) return;
    Change(hz < 0 ? 0 : hz);
}

void LinkFlushMusic() {
    if (!LinkIsCterm || !LinkUp) return;
    Change(0);
}

void StartLinkMusic() {
    follower = AnsiToneFollower{};
    musicEndsUs = 0;
}

int64_t LinkMusicLeftUs(int64_t lagUs) {
    int64_t left = musicEndsUs + lagUs - LinkNowUs();
    return left > 0 ? left : 0;
}
