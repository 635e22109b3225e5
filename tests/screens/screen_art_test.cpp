// The drawn art and the fixed lines: their lengths and their characters.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "screens/intro.h"
#include "screens/intro_logo.h"
#include "screens/quit_banner.h"
#include "screens/quit_screen.h"

namespace {

void ExpectLine(std::string_view line, size_t length, const std::set<unsigned char>& allowed,
                const char* what, int index) {
    EXPECT_EQ(line.size(), length) << what << " line " << index + 1;
    // The message goes through unsigned char so that, where char is signed, byte 0xDB prints as
    // 219 and not as -37.
    for (size_t i = 0; i < line.size(); ++i)
        EXPECT_TRUE(allowed.count(static_cast<unsigned char>(line[i])))
            << what << " line " << index + 1 << " column " << i + 1 << ": byte "
            << static_cast<int>(static_cast<unsigned char>(line[i]));
}

// Plain printable text: the blank to the tilde.
std::set<unsigned char> Printable() {
    std::set<unsigned char> set;
    // 127, the delete code, stays out, which leaves 95 characters.
    for (int b = 32; b < 127; ++b) set.insert(static_cast<unsigned char>(b));
    return set;
}

}  // namespace

TEST(ScreenArt, TheIntroLogoIsFourLinesOf61BlocksAndRules) {
    const std::set<unsigned char> allowed = {' ', 0xDB, 0xDF, 0xDC, 0xC4};
    for (int i = 0; i < IntroLogoLines; ++i) ExpectLine(IntroLogo[i], IntroLogoWidth, allowed, "logo", i);
}

TEST(ScreenArt, TheQuitBannerIsSixteenLinesOf79BoxCharacters) {
    const std::set<unsigned char> allowed = {' ',  0xB3, 0xB4, 0xBA, 0xBF, 0xC1, 0xC2,
                                             0xC4, 0xC7, 0xD0, 0xD2, 0xD3, 0xD6, 0xD9};
    for (int i = 0; i < QuitBannerLines; ++i)
        ExpectLine(QuitBanner[i], QuitBannerWidth, allowed, "banner", i);
}

// A line of 80 characters would wrap and push the next one down a row.
TEST(ScreenArt, TheCreditsAndTheAdvertisementStopShortOfTheLastColumn) {
    const auto printable = Printable();
    // The three pieces are measured joined, since each could be short and their sum still reach
    // 80.
    std::string credits = std::string(IntroNotice) + IntroLabel + IntroRights;
    EXPECT_LT(credits.size(), 80u);
    // Given its own size, the line passes the length check by definition, so this call tests only
    // the bytes; the limit is the check above, where 79 passes and 80 fails.
    ExpectLine(credits, credits.size(), printable, "credits", 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_LT(std::string_view(IntroContacts[i]).size(), 80u);
        ExpectLine(IntroContacts[i], std::string_view(IntroContacts[i]).size(), printable, "contact", i);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_LT(std::string_view(QuitAdvertisement[i]).size(), 80u);
        ExpectLine(QuitAdvertisement[i], std::string_view(QuitAdvertisement[i]).size(), printable,
                   "advertisement", i);
    }
}
