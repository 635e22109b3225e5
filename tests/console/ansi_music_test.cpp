// Tones as CTerm's ANSI music: the introducer, the notes nearest the
// frequencies, lengths near the milliseconds, background play.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "console/ansi/ansi_music.h"

TEST(AnsiMusic, AToneIsABackgroundLegatoNote) {
    // 1800 Hz is nearest A of octave 4 (1760 Hz); 30 ms is T125 L64 exactly.
    EXPECT_EQ(AnsiMusic(1800, 30), "\033[|MBMLT125O4L64A\x0e");
    AnsiNote note = AnsiMusicNote(1800, 30);
    EXPECT_EQ(note.Text, "T125O4L64A");
    EXPECT_DOUBLE_EQ(note.PlayedMs, 30.0);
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
        EXPECT_DOUBLE_EQ(note.PlayedMs, c.Ms) << text << ": these lengths can be met exactly";
    }
}

TEST(AnsiMusic, LengthsComeNearTheMilliseconds) {
    for (int ms : {1, 10, 15, 17, 23, 30, 45, 70, 99, 140, 333, 1000, 2500, 7000, 11250, 20000, 60000}) {
        AnsiNote note = AnsiMusicNote(1000, ms);
        // The shortest note is 14.7 ms; above it within 3 %.
        double allowed = ms < 15 ? 15.0 : ms * 0.03;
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

TEST(AnsiMusic, FollowingTheSpeakerSendsEachToneWhenItEnds) {
    AnsiToneFollower follower;
    EXPECT_EQ(AnsiToneChange(follower, 0, 0), "") << "already silent";
    EXPECT_EQ(AnsiToneChange(follower, 1800, 5000000), "") << "silence before the first tone is not sent";
    EXPECT_EQ(AnsiToneChange(follower, 1800, 5010000), "") << "no change";
    EXPECT_EQ(AnsiToneChange(follower, 0, 5030000), AnsiMusic(1800, 30));
    EXPECT_EQ(AnsiToneChange(follower, 2400, 5060000), AnsiMusic(0, 30)) << "a short rest keeps the rhythm";
    EXPECT_EQ(AnsiToneChange(follower, 0, 5120000), AnsiMusic(2400, 60));
    EXPECT_EQ(AnsiToneChange(follower, 440, 65120000), "") << "a minute's silence is not played";
    EXPECT_NE(AnsiToneChange(follower, 0, 65620000).find("O2"), std::string::npos);
}
