#include "app/main_menu.h"
#include "screens/main_screen.h"

#include <map>
#include <string>

#include "screens/main_banner.h"
#include "console_fixture.h"

namespace {

using MainMenuTest = ConsoleTest;

const std::string Down = ExtendedKey(80), End = ExtendedKey(79);

// Where each glyph of the banner may come from.
bool IsBlockOrBlank(uint8_t ch) { return ch == ' ' || (ch >= 219 && ch <= 223); }

}  // namespace

TEST_F(MainMenuTest, BannerLinesAreExactly79CharactersOfTheAllowedGlyphs) {
    for (int line = 0; line < MainBannerLines; ++line) {
        std::string text = MainBanner[line];
        ASSERT_EQ(text.size(), 79u) << "line " << line + 1;
        for (size_t c = 0; c < text.size(); ++c) {
            uint8_t ch = static_cast<uint8_t>(text[c]);
            if (line == 7) {
                EXPECT_EQ(ch, 196) << "the rule, column " << c + 1;
            } else {
                EXPECT_TRUE(IsBlockOrBlank(ch)) << "line " << line + 1 << " column " << c + 1;
                bool lettering = c >= 19 && c <= 76 && line >= 2 && line <= 5;
                if (c >= 18 && !lettering) {
                    EXPECT_EQ(ch, ' ') << "line " << line + 1 << " column " << c + 1;
                }
            }
        }
    }
}

TEST_F(MainMenuTest, DrawMainScreenClearsInTheOldBackgroundAndDrawsTheBanner) {
    TextAttr = 0x1F;
    PutText("old");
    DrawMainScreen();
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 9);
    int colour = TextAttr & 0x0F;
    EXPECT_GE(colour, 1);
    EXPECT_LE(colour, 14);
    EXPECT_EQ(TextAttr & 0x70, 0x10);
    for (int r = 1; r <= 8; ++r) {
        EXPECT_EQ(ScreenRowText(r).substr(0, 79), MainBanner[r - 1]) << "row " << r;
        EXPECT_EQ(CharAt(80, r), ' ');
        EXPECT_EQ(AttrAt(1, r), TextAttr);
    }
    EXPECT_EQ(ScreenRowTrimmed(9), "");
    EXPECT_EQ(AttrAt(40, 20), 0x1F);
}

TEST_F(MainMenuTest, BannerColourIsNeverBlackOrWhiteAndOneComesTwiceAsOften) {
    std::map<int, int> seen;
    for (uint32_t seed = 0; seed < 8640000; seed += 7) ++seen[BannerColourForSeed(seed)];
    EXPECT_EQ(seen.count(0), 0u);
    EXPECT_EQ(seen.count(15), 0u);
    double each = 0;
    for (int c = 2; c <= 14; ++c) each += seen[c];
    each /= 13;
    for (int c = 2; c <= 14; ++c) EXPECT_NEAR(seen[c] / each, 1.0, 0.05) << "colour " << c;
    EXPECT_NEAR(seen[1] / each, 2.0, 0.1);
}

TEST_F(MainMenuTest, EscapeEndsWithNoChoiceWasMade) {
    HeadlessType("\x1b");
    MainMenuLoop();
    EXPECT_EQ(ScreenRowTrimmed(24), "No Choice Was Made");
    EXPECT_EQ(AttrAt(1, 24), 0x07);
    EXPECT_EQ(AttrAt(40, 24), 0x07);
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 25);
}

TEST_F(MainMenuTest, TheMainScreenWhileTheMenuWaits) {
    EXPECT_THROW(MainMenuLoop(), ScriptExhausted);
    const char* items[6] = {" Apply to Vorn Net  ", "See Available Echos", " Sign Up for Echos  ",
                            "  Look at Answers   ", "    Save Answers    ", "       Quit         "};
    for (int i = 0; i < 6; ++i) {
        int row = 11 + i;
        EXPECT_EQ(ScreenRowText(row).substr(29, 19), std::string(items[i]).substr(0, 19)) << row;
        EXPECT_EQ(AttrAt(30, row), i == 0 ? 0x70 : 0x07) << row;
        EXPECT_EQ(AttrAt(48, row), i == 0 ? 0x70 : 0x07) << row;
        EXPECT_EQ(AttrAt(29, row), 0x05) << "box in magenta on the cleared background";
    }
    EXPECT_EQ(CharAt(29, 10), 218);
    EXPECT_EQ(CharAt(49, 17), 217);
    EXPECT_EQ(AttrAt(49, 17), 0x05);
    EXPECT_EQ(ScreenRowTrimmed(24), "");
}

TEST_F(MainMenuTest, AnEntryReturnsToAFreshMainScreenWithTheBarOnTheFirstEntry) {
    // "See Available Echos", one key for its prompt; the menu is back.
    HeadlessType(Down + "\r" + "x");
    EXPECT_THROW(MainMenuLoop(), ScriptExhausted);
    EXPECT_EQ(ScreenRowText(1).substr(0, 79), MainBanner[0]);
    EXPECT_EQ(AttrAt(30, 11), 0x70);
    EXPECT_EQ(AttrAt(30, 12), 0x07);
}

TEST_F(MainMenuTest, QuitEndsTheLoopWithoutTheMessage) {
    HeadlessType(End + "\r");
    MainMenuLoop();
    EXPECT_NE(ScreenRowTrimmed(24), "No Choice Was Made");
}
