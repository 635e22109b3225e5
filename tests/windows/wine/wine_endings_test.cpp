// How vornapp.exe ends under Wine: Ctrl-C is the console's Ctrl-Break
// ("^C", status 255), Escape in the main menu ends with status 0, and a
// save that fails stops with the same report and status as on Linux.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "vornapp_session.h"
#include "wine_session.h"

namespace {

constexpr int Timeout = 60000;

}  // namespace

TEST(WineEndings, CtrlCIsCtrlBreak) {
    ASSERT_EQ(WineSetupProblem(), "");
    PtyTerminal term;
    ASSERT_TRUE(term.Start(WineOptions(MakeTempDirectory()))) << term.Error();
    ASSERT_TRUE(term.WaitUntil([&] { return IntroPromptShown(term); }, Timeout)) << DescribeScreen(term);
    term.Send("\x03");
    ExitResult end = term.WaitForExit(Timeout);
    ASSERT_TRUE(end.Exited) << DescribeScreen(term);
    EXPECT_EQ(end.Code, 255);
    EXPECT_TRUE(term.WaitForText("^C", Timeout)) << DescribeScreen(term);
}

TEST(WineEndings, EscapeInTheMainMenu) {
    ASSERT_EQ(WineSetupProblem(), "");
    PtyTerminal term;
    std::string why;
    ASSERT_TRUE(StartAtMainMenu(term, WineOptions(MakeTempDirectory()), Timeout, &why)) << why;
    term.SendKey(PtyKey::Escape);
    ExitResult end = term.WaitForExit(Timeout);
    ASSERT_TRUE(end.Exited) << DescribeScreen(term);
    EXPECT_EQ(end.Code, 0);
    EXPECT_TRUE(term.WaitForText("No Choice Was Made", Timeout)) << DescribeScreen(term);
}

TEST(WineEndings, ASaveWithADirectoryInTheWay) {
    ASSERT_EQ(WineSetupProblem(), "");
    const std::string directory = MakeTempDirectory();
    // The empty first name saves as ".APP".
    ASSERT_TRUE(std::filesystem::create_directory(directory + "/.APP"));
    PtyTerminal term;
    std::string why;
    ASSERT_TRUE(StartAtMainMenu(term, WineOptions(directory), Timeout, &why)) << why;
    for (int i = 1; i < 5; ++i) term.SendKey(PtyKey::Down);
    ASSERT_TRUE(term.WaitUntil([&] { return MenuBarEntry(term) == 5; }, Timeout)) << DescribeScreen(term);
    term.SendKey(PtyKey::Enter);
    ASSERT_TRUE(term.WaitUntil([&] { return IntroPromptShown(term); }, Timeout)) << DescribeScreen(term);
    term.SendKey(PtyKey::Enter);
    ExitResult end = term.WaitForExit(Timeout);
    ASSERT_TRUE(end.Exited) << DescribeScreen(term);
    EXPECT_EQ(end.Code, 21);
    EXPECT_TRUE(term.WaitForText("Runtime error 021 at Rewrite(.APP).", Timeout)) << DescribeScreen(term);
}
