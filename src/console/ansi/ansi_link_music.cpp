// The speaker on the link: a CTerm hears the tones as ANSI music in the
// background, each tone sent as it ends, so that the tune keeps the
// program's rhythm one note behind; any other terminal hears nothing. The
// program's timing is the same either way: its pauses are the console's,
// not the terminal's.
#include "console/ansi/ansi_link_parts.h"
#include "console/ansi/ansi_music.h"

namespace {

AnsiToneFollower follower;

void Change(int hz) {
    std::string music = AnsiToneChange(follower, hz, LinkNowUs());
    if (music.empty()) return;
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
