// A window dragged about while the sysop types into the form: fifty size
// changes, larger and smaller than 80x25, between his keys. No key may be
// lost, and once the window is back at 80x25 the screen must be exactly
// what it is after the same typing without any resize. The same for a
// window dragged about while the intro fades.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "screen_snapshot.h"
#include "typical_answers.h"
#include "vornapp_session.h"

namespace {

constexpr int Timeout = 20000;

// The sizes the storm goes through, in turn: too narrow, too short, both,
// one cell larger, much larger.
const std::pair<int, int> StormSizes[] = {
    {79, 25}, {80, 24}, {100, 30}, {60, 20}, {132, 43}, {80, 26}, {40, 10}, {81, 25}, {80, 25}, {120, 40},
};
constexpr int StormLength = 50;

// The form's first seven fields and two digits of the eighth: the storm
// ends in the middle of a field. The next digit, typed once the window is
// back at 80x25, shows when the program has dealt with the last resize
// (it acts on a resize before it reads the keys that came after it).
const std::string FirstKeys = std::string(TypicalFormKeys).substr(0, std::string(TypicalFormKeys).find("1234") + 2);
const std::string CheckKey = std::string(TypicalFormKeys).substr(FirstKeys.size(), 1);

struct FormScreens {
    ScreenSnapshot MidField;  // after FirstKeys
    ScreenSnapshot Finished;  // all thirty fields, the prompt below them
};

// Whether the program has acted on the window's new size, columns x rows,
// in the output from `from` on: a window too small shows the notice with
// that size; one large enough is cleared and drawn anew (ncurses clears the
// whole screen after a resize), up to what `drawn` looks for.
bool ShownAtSize(const PtyTerminal& term, int columns, int rows, size_t from,
                 const std::function<bool()>& drawn) {
    if (term.Columns() != columns || term.Rows() != rows) return false;
    if (columns < 80 || rows < 25)
        return term.ScreenContains("This one has " + std::to_string(columns) + " columns and " +
                                   std::to_string(rows) + " rows.");
    const std::string& out = term.Output();
    const bool cleared = out.find("\033[2J", from) != std::string::npos || out.find("\033[H\033[J", from) != std::string::npos;
    return cleared && !term.ScreenContains("80 columns and 25 rows.") && drawn();
}

bool MidFieldShown(const PtyTerminal& term) {
    return term.Rows() == 25 && term.Columns() == 80 && term.Text(63, 14, 9) == "75001-123";
}

// Types the whole form; with a storm, the first part is typed a few keys
// at a time between the resizes.
void TypeTheForm(PtyTerminal& term, const PtyOptions& options, bool storm, FormScreens& screens) {
    std::string why;
    ASSERT_TRUE(StartAtMainMenu(term, options, Timeout, &why)) << why;
    term.SendKey(PtyKey::Enter);
    ASSERT_TRUE(term.WaitForText("BBS Name   :", Timeout)) << DescribeScreen(term);
    if (!storm) {
        term.Send(FirstKeys);
    } else {
        size_t sent = 0;
        for (int i = 0; i < StormLength; ++i) {
            const auto& [columns, rows] = StormSizes[i % std::size(StormSizes)];
            const size_t from = term.Output().size();
            term.Resize(columns, rows);
            size_t take = (FirstKeys.size() - sent) / static_cast<size_t>(StormLength - i);
            term.Send(FirstKeys.substr(sent, take));
            sent += take;
            // The next size only once the program has acted on this one
            // (it does so before it reads the keys sent after the resize).
            ASSERT_TRUE(term.WaitUntil(
                [&] { return ShownAtSize(term, columns, rows, from, [&] { return term.ScreenContains("BBS Name   :"); }); },
                Timeout))
                << "resize " << i << " to " << columns << "x" << rows << "\n" << DescribeScreen(term);
        }
        term.Send(FirstKeys.substr(sent));
        term.Resize(80, 25);
    }
    term.Send(CheckKey);
    ASSERT_TRUE(term.WaitUntil([&] { return MidFieldShown(term); }, Timeout)) << DescribeScreen(term);
    screens.MidField = TakeSnapshot(term);

    term.Send(std::string(TypicalFormKeys).substr(FirstKeys.size() + CheckKey.size()));
    ASSERT_TRUE(WaitForPromptAnimating(term, Timeout)) << DescribeScreen(term);
    screens.Finished = TakeSnapshot(term);
}

TEST(ResizeStorm, WhileTypingInTheFormLosesNothing) {
    // The run without resizes goes on beside the one with them.
    FormScreens calm;
    FormScreens stormy;
    const PtyOptions options = VornappOptions();
    std::thread beside([&] {
        PtyTerminal calmTerm;
        TypeTheForm(calmTerm, options, false, calm);
    });
    PtyTerminal term;
    TypeTheForm(term, options, true, stormy);
    beside.join();
    if (HasFatalFailure()) return;
    SCOPED_TRACE(DescribeScreen(term));

    EXPECT_NE(term.Output().find("80 columns and 25 rows."), std::string::npos)
        << "the program never saw a window too small";
    // Every key arrived where it belongs.
    EXPECT_EQ(term.Text(9, 9, 28), "BBS Name   :The Quiet Harbor");
    EXPECT_EQ(term.Text(9, 10, 16), "First Name :Alex");
    EXPECT_EQ(term.Text(53, 10, 9), "Sampleton");
    EXPECT_EQ(term.Text(21, 11, 11), "12 Main St.");
    EXPECT_EQ(term.Text(63, 12, 10), "75001-1234");
    // The mid-field screen holds the banner at the top; the finished form
    // has scrolled it up two rows, and its prompt is animated.
    EXPECT_EQ(ScreenDifference(calm.MidField, stormy.MidField, {.BannerRows = 8}), "");
    EXPECT_EQ(ScreenDifference(calm.Finished, stormy.Finished, {.PromptRow = 23, .BannerRows = 6}), "");
    EXPECT_EQ(StrayText(stormy.Finished.Text), "");
    term.SendKey(PtyKey::Enter);
    EXPECT_TRUE(WaitForMainMenu(term, Timeout));
}

// The main screen as it first shows after the intro, with the window
// changing size many times while the intro fades, or not at all.
ScreenSnapshot MainScreenAfterFade(const char* type, bool storm) {
    PtyTerminal term;
    PtyOptions options = VornappOptions();
    options.Term = type;
    EXPECT_TRUE(term.Start(options)) << term.Error();
    EXPECT_TRUE(term.WaitUntil([&] { return IntroPromptShown(term); }, Timeout)) << DescribeScreen(term);
    const size_t before = term.Output().size();
    term.SendKey(PtyKey::Enter);
    if (storm) {
        // The fade has begun: the screen darkens while the prompt stands.
        EXPECT_TRUE(term.WaitUntil([&] { return term.Output().size() > before + 2000; }, Timeout));
        EXPECT_TRUE(IntroPromptShown(term)) << "the fade is over already";
        for (int i = 0; i < 20; ++i) {
            const auto& [columns, rows] = StormSizes[i % std::size(StormSizes)];
            const size_t from = term.Output().size();
            term.Resize(columns, rows);
            // Drawn anew: the intro (the fade goes on) or, once it is over,
            // the main screen.
            EXPECT_TRUE(term.WaitUntil(
                [&] {
                    return ShownAtSize(term, columns, rows, from,
                                       [&] { return IntroPromptShown(term) || MainMenuShown(term); });
                },
                Timeout))
                << "resize " << i << " to " << columns << "x" << rows << "\n" << DescribeScreen(term);
        }
        term.Resize(80, 25);
    }
    EXPECT_TRUE(WaitForMainMenu(term, Timeout)) << DescribeScreen(term);
    ScreenSnapshot shown = TakeSnapshot(term);
    term.SendKey(PtyKey::Escape);
    EXPECT_TRUE(term.WaitForExit(Timeout).Exited);
    return shown;
}

class FadeStorm : public ::testing::TestWithParam<const char*> {};

// With the palette darkened (xterm) or the cells drawn in darker colours
// (tmux), the main screen comes out in its own colours once the fade is over.
TEST_P(FadeStorm, MainScreenComesOutRight) {
    const ScreenSnapshot calm = MainScreenAfterFade(GetParam(), false);
    const ScreenSnapshot stormy = MainScreenAfterFade(GetParam(), true);
    if (HasFailure()) return;
    EXPECT_EQ(ScreenDifference(calm, stormy, {.BannerRows = 8}), "") << stormy.Text;
    EXPECT_EQ(stormy.Cells[9 * 80 + 28].Foreground, 5) << "the box in magenta";
    EXPECT_EQ(stormy.Cells[11 * 80 + 34].Foreground, 7) << "the entries light grey";
}

INSTANTIATE_TEST_SUITE_P(Types, FadeStorm, ::testing::Values("xterm-256color", "tmux-256color"),
                         [](const ::testing::TestParamInfo<const char*>& type) {
                             std::string name = type.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
