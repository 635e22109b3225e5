// The quit screen's chirps as a CTerm's music queue plays them: the bytes the
// link sent, at the times the scripted link carried them to the caller, fed
// to a model of the queue. The terminal is to play the program's rhythm:
// twelve chirps alike, 131 ms apart, 30 ms each, whatever the wake-ups and
// the link's speed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cterm_music_queue.h"
#include "late_wakeups.h"
#include "console/ansi/ansi_link_parts.h"
#include "console/console.h"
#include "console/link_script.h"
#include "screens/quit_screen.h"

namespace {

struct QuitRun {
    CtermMusicQueue Terminal;
    int64_t ChirpsEndUs = -1;  // the program's last chirp over
    int64_t MusicLeftUs = -1;  // what the link says is still to play then
};

QuitRun RunQuitScreen(LinkScript& script) {
    script.Input.push_front({0, ScriptedCtermAnswer});
    UseScriptedLink(script);
    QuitRun run;
    try {
        StartConsole();
        ShowQuitScreen();
        run.ChirpsEndUs = HeadlessNowUs();
        run.MusicLeftUs = LinkMusicLeftUs();
        EndProgram(0);
    } catch (const ProgramEnded&) {
    }
    EndScriptedLink();
    std::vector<TimedBytes> written;
    for (const SentChunk& chunk : script.Sent) written.push_back({chunk.AtUs, chunk.Bytes});
    CtermFeedLink(run.Terminal, written, script.BytesPerSecond);
    return run;
}

double Ms(int64_t us) { return static_cast<double>(us) / 1000.0; }

std::string Schedule(const std::vector<HeardSound>& sounds) {
    std::string text;
    int64_t first = sounds.empty() ? 0 : sounds.front().OnUs;
    for (const HeardSound& s : sounds) {
        char line[96];
        std::snprintf(line, sizeof line, "  at %8.3f ms for %6.3f ms, note %d (%.0f Hz)\n", Ms(s.OnUs - first),
                      Ms(s.LengthUs), s.Note, CtermNoteHz(s.Note));
        text += line;
    }
    return text;
}

}  // namespace

TEST(LinkMusic, TheChirpsKeepTheProgramsRhythmAtTheTerminal) {
    struct Case {
        const char* Link;
        int64_t BytesPerSecond;
        bool Late;
    };
    const Case cases[] = {
        {"a fast link", 0, false},
        {"a fast link, wake-ups late", 0, true},
        {"a 9600 bit/s line", 960, false},
        {"a 9600 bit/s line, wake-ups late", 960, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Link);
        LinkScript script;
        script.Capacity = 1 << 20;
        script.BytesPerSecond = c.BytesPerSecond;
        if (c.Late) script.WakesLateUs = WakeUpLateUs;
        QuitRun run = RunQuitScreen(script);
        const std::vector<HeardSound>& sounds = run.Terminal.Sounds;
        const std::string heard = Schedule(sounds);
        EXPECT_TRUE(run.Terminal.Problems.empty()) << run.Terminal.Problems.front();
        ASSERT_EQ(sounds.size(), 12u) << heard;
        for (size_t i = 0; i < sounds.size(); ++i) {
            EXPECT_EQ(sounds[i].Note, sounds[0].Note) << "chirp " << i << "\n" << heard;
            EXPECT_EQ(sounds[i].LengthUs, sounds[0].LengthUs) << "chirp " << i << "\n" << heard;
            if (i > 0) {
                EXPECT_NEAR(Ms(sounds[i].OnUs - sounds[i - 1].OnUs), 131, 5) << "chirp " << i << "\n" << heard;
            }
        }
        EXPECT_NEAR(Ms(sounds[0].LengthUs), 30, 4) << heard;
        EXPECT_NEAR(CtermNoteHz(sounds[0].Note), 1800, 1800 * 0.03) << "the note nearest 1800 Hz";
        // What is left to play as the program ends, from what was sent and
        // when: on a fast link, the terminal's own; a slow one delays the
        // strings further.
        const int64_t leftUs = run.Terminal.EndUs - run.ChirpsEndUs;
        if (c.BytesPerSecond == 0) {
            EXPECT_EQ(run.MusicLeftUs, leftUs);
        } else {
            EXPECT_LE(run.MusicLeftUs, leftUs);
        }
        EXPECT_GT(run.MusicLeftUs, 0);
    }
}
