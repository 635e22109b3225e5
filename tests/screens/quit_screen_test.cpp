/*
 * Runs the quit screen to its end and inspects what it leaves behind: the picture and cursor, the
 * recorded speaker tones, and the keys still in the queue. No break is needed to stop it, since it
 * returns without waiting for a key.
 */
#include "screens/quit_screen.h"

#include <string>
#include <vector>

#include "console_fixture.h"
#include "expected_screen.h"
#include "screens/quit_banner.h"

namespace {

using QuitTest = ConsoleTest;

}  // namespace

TEST_F(QuitTest, TheBannerAndTheAdvertisementStayOnTheScreen) {
    ShowQuitScreen();
    ExpectedScreen e = BlankScreen(0x07);
    for (int line = 0; line < QuitBannerLines; ++line) Put(e, 1, line + 1, QuitBanner[line], 0x04);
    for (int line = 0; line < 3; ++line) Put(e, 1, 19 + line, QuitAdvertisement[line], 0x0E);
    EXPECT_TRUE(ScreenMatches(e));
    EXPECT_EQ(CursorRow(), 22);
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(TextAttr, 0x0E) << "yellow on black stays in force";
}

// Each chirp: 1800 Hz for 30 ms, 2000 Hz for 1 ms, 100 ms of silence.
TEST_F(QuitTest, TwelveChirpsSoundAndTheSpeakerEndsSilent) {
    ShowQuitScreen();
    std::vector<int64_t> chirpStartsMs;
    int previousHz = 0;
    for (const ToneEvent& tone : HeadlessTones) {
        if (tone.Hz == 1800 && previousHz != 1800) chirpStartsMs.push_back(tone.AtUs / 1000);
        if (tone.Hz == 2000) {
            // The 2000 Hz tone comes 30 ms into a 131 ms cycle: in the second chirp it falls at
            // 161 ms, and 161 - 30 = 131 leaves no remainder.
            EXPECT_EQ((tone.AtUs / 1000 - 30) % 131, 0) << "2000 Hz at " << tone.AtUs;
        }
        previousHz = tone.Hz;
    }
    std::vector<int64_t> expected;
    // The starts run 0, 131, 262 and so on up to 1441 ms.
    for (int i = 0; i < 12; ++i) expected.push_back(i * 131);
    EXPECT_EQ(chirpStartsMs, expected);
    ASSERT_FALSE(HeadlessTones.empty());
    EXPECT_EQ(HeadlessTones.back().Hz, 0);
    EXPECT_EQ(HeadlessNowMs(), 12 * 131);
}

TEST_F(QuitTest, NoKeyIsReadAndNothingFades) {
    HeadlessType("q\r");
    ShowQuitScreen();
    ASSERT_TRUE(KeyWaiting());
    EXPECT_EQ(GetKey(), 'q');
    EXPECT_EQ(GetKey(), '\r');
    EXPECT_FALSE(PaletteFaded());
}
