// Tones as CTerm's ANSI music: the introducer, the notes nearest the
// frequencies, lengths near the milliseconds, background play.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/ansi/ansi_music.h"
#include "cterm_music_queue.h"

TEST(AnsiMusic, AToneIsABackgroundLegatoNote) {
    // 1800 Hz is nearest A of octave 4 (1760 Hz); 30 ms is T125 L64 exactly.
    EXPECT_EQ(AnsiMusic(1800, 30), "\033[|MBMLT125O4L64A\x0e");
    AnsiNote note = AnsiMusicNote(1800, 30);
    EXPECT_EQ(note.Text, "T125O4L64A");
    EXPECT_EQ(note.PlayedMs, 30);
}

TEST(AnsiMusic, NotesAndLengths) {
    struct Case {
        int Hz, Ms;
        const char* Octave;  // "" for a pause
        const char* Note;    // how the text ends
    };
    const Case cases[] = {
        {262, 500, "O2", "C"},   // middle C
        {277, 500, "O2", "C#"},  // C sharp
        {440, 250, "O2", "A"},   // A 440 is octave 2 in CTerm's numbering
        {20, 100, "O0", "C"},    // below the lowest note: the lowest
        {20000, 100, "O6", "B"},  // above the highest: the highest
        {0, 60, "", "P"},        // silence is a pause
    };
    for (const Case& c : cases) {
        AnsiNote note = AnsiMusicNote(c.Hz, c.Ms);
        std::string text = note.Text, end = c.Note;
        EXPECT_NE(text.find(c.Octave), std::string::npos) << text;
        EXPECT_EQ(text.substr(text.size() - end.size()), end) << text;
        EXPECT_EQ(note.PlayedMs, c.Ms) << text << ": these lengths can be met exactly";
    }
}

TEST(AnsiMusic, LengthsComeNearTheMilliseconds) {
    for (int ms : {1, 10, 15, 17, 23, 30, 45, 70, 99, 140, 333, 1000, 2500, 7000, 11250, 20000, 60000}) {
        AnsiNote note = AnsiMusicNote(1000, ms);
        // The shortest note is 14 ms; above it within 3 %.
        double allowed = ms < 15 ? 14.0 : ms * 0.03;
        EXPECT_NEAR(note.PlayedMs, ms, allowed) << ms << " ms as " << note.Text;
    }
}

TEST(AnsiMusic, ATuneIsOneStringAndNothingIsNothing) {
    AnsiTone tune[] = {{1800, 30}, {0, 30}, {1800, 30}, {2400, 60}};
    EXPECT_EQ(AnsiMusic(tune, 4), "\033[|MBMLT125O4L64APAO5L32D\x0e");
    EXPECT_EQ(AnsiMusic(nullptr, 0), "");
    EXPECT_EQ(AnsiMusic(440, 0), "");
    std::string music = AnsiMusic(tune, 4);
    // Only characters a CTerm takes in a music string between CSI | and SO.
    const std::string allowed = "aAbBcCdDeEfFgGlLmMnNoOpPsStT0123456789.-+#<> ";
    for (char c : music.substr(3, music.size() - 4)) EXPECT_NE(allowed.find(c), std::string::npos) << c;
}

// The follower on the program's time (ms), the music sent at once.
TEST(AnsiMusic, FollowingTheSpeakerSendsEachPieceWhenItEndsAfterALead) {
    AnsiToneFollower f;
    auto change = [&f](int hz, int64_t ms) { return AnsiToneChange(f, hz, ms * 1000, ms * 1000); };
    const AnsiTone leadAndTone[] = {{0, AnsiMusicLeadMs}, {1800, 30}};
    EXPECT_EQ(change(0, 0), "") << "already silent";
    EXPECT_EQ(change(1800, 5000), "") << "silence before the first tone is not sent";
    EXPECT_EQ(change(1800, 5010), "") << "no change";
    EXPECT_EQ(change(2000, 5030), AnsiMusic(leadAndTone, 2)) << "a tune begins with a rest";
    EXPECT_EQ(AnsiMusicLeftUs(f, 5030000), (AnsiMusicLeadMs + 30) * 1000);
    EXPECT_EQ(change(0, 5031), "") << "1 ms is too short for a note of its own";
    EXPECT_EQ(change(1800, 5131), AnsiMusic(0, 101)) << "the silence takes the step's time";
    EXPECT_EQ(change(0, 5161), AnsiMusic(1800, 30)) << "the next tone, not led again";
    EXPECT_EQ(AnsiMusicLeftUs(f, 5161000), (AnsiMusicLeadMs + 30) * 1000) << "the shift stays";
    EXPECT_EQ(AnsiMusicLeftUs(f, 9000000), 0);
    EXPECT_EQ(change(440, 6161), "") << "a silence once the terminal has played everything is not sent";
    const AnsiTone leadAndA[] = {{0, AnsiMusicLeadMs}, {440, 500}};
    EXPECT_EQ(change(0, 6661), AnsiMusic(leadAndA, 2)) << "the tone begins a tune again";
}

// Pieces CTerm cannot play exactly never add up: every sound starts at its
// moment on the program's time plus one shift, to the millisecond.
TEST(AnsiMusic, TheTerminalKeepsTheProgramsTimeOverManyOddPieces) {
    AnsiToneFollower f;
    CtermMusicQueue terminal;
    std::vector<int64_t> onsets;
    int64_t at = 1000000;
    for (int i = 0; i < 120; ++i) {
        int hz = i % 3 == 2 ? 0 : 1000 + 300 * (i % 3);
        if (hz > 0) onsets.push_back(at);
        CtermFeed(terminal, AnsiToneChange(f, hz, at, at), at);
        at += 17000 + 1000 * (i % 5);  // 17-21 ms: none a whole CTerm note at one tempo
    }
    CtermFeed(terminal, AnsiToneChange(f, 0, at, at), at);
    EXPECT_TRUE(terminal.Problems.empty());
    ASSERT_EQ(terminal.Sounds.size(), onsets.size());
    const int64_t shift = terminal.Sounds[0].OnUs - onsets[0];
    for (size_t i = 0; i < onsets.size(); ++i)
        EXPECT_NEAR(static_cast<double>(terminal.Sounds[i].OnUs - onsets[i] - shift), 0, 1000) << "sound " << i;
}
