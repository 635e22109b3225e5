// The speaker on the link: a CTerm hears the tones as ANSI music in the
// background, each tone sent as it ends and stamped with the program's own
// time of it, so that the terminal's queue plays the tune in the program's
// rhythm a little behind it; any other terminal hears nothing. The
// program's timing is the same either way: its pauses are the console's,
// not the terminal's.
#include "console/ansi/ansi_link_parts.h"
#include "console/ansi/ansi_music.h"
#include "console/console.h"

namespace {

AnsiToneFollower follower;
// The music strings sent lately: when, and the bytes queued with them.
constexpr unsigned MostKept = 64;
LinkMusicSent sent[MostKept];
unsigned sentCount = 0;

void Change(int hz) {
    // A tune that begins after the last has played (as sent) is a new one:
    // the strings of the last are of no more account.
    bool newTune = follower.QueueEndUs < LinkNowUs();
    // A tune is played on the screen the program shows as it begins: that
    // screen goes first, even to a terminal that is behind, so that the
    // tune does not overtake it and sound apart from it.
    if (newTune) LinkPresentFrame(true);
    std::string music = AnsiToneChange(follower, hz, ProgramTimeUs(), LinkNowUs());
    if (music.empty()) return;
    LinkSend(music);
    if (newTune) sentCount = 0;
    sent[sentCount++ % MostKept] = {LinkNowUs(), LinkBytesQueued()};
    LinkFlushSome();
}

}  // namespace

void StartLinkMusic() {
    follower = AnsiToneFollower{};
    sentCount = 0;
}

unsigned LinkMusicSentLately(const LinkMusicSent*& strings) {
    strings = sent;
    return sentCount < MostKept ? sentCount : MostKept;
}

void LinkTone(int hz) {
    if (!LinkIsCterm || !LinkUp) return;
    Change(hz < 0 ? 0 : hz);
}

void LinkFlushMusic() {
    if (!LinkIsCterm || !LinkUp) return;
    Change(0);
}

int64_t LinkMusicLeftUs(int64_t lagUs) {
    if (!LinkIsCterm || Transport == nullptr) return 0;
    return AnsiMusicLeftUs(follower, LinkNowUs() - lagUs);
}
