// vornapp --ansi-bbs on the sysop's own terminal notices the window
// shrinking at any time (not only at the start): the size notice for the
// size it now has, then the program again once the window has grown back.
#include <gtest/gtest.h>

#include <string>

#include "pty_terminal.h"
#include "vornapp_session.h"

namespace {

constexpr int Timeout = 20000;

bool OutputHasAfter(PtyTerminal& term, size_t from, const std::string& text) {
    return term.WaitUntil([&] { return term.Output().find(text, from) != std::string::npos; }, Timeout);
}

}  // namespace

TEST(AnsiWindowShrink, AShrinkMidRunShowsTheNoticeAndAGrowthTheProgram) {
    PtyOptions options = VornappOptions();
    options.Term = "xterm-256color";
    options.Args = {"--ansi-bbs"};
    PtyTerminal term;
    ASSERT_TRUE(term.Start(options)) << term.Error();
    ASSERT_TRUE(OutputHasAfter(term, 0, "continue!"));
    term.SendKey(PtyKey::Enter);
    ASSERT_TRUE(OutputHasAfter(term, 0, "Apply to Vorn Net"));
    size_t mark = term.Output().size();
    term.Resize(80, 24);
    ASSERT_TRUE(OutputHasAfter(term, mark, "This one has 80 columns and 24 rows.")) << term.Output().substr(mark);
    mark = term.Output().size();
    term.Resize(70, 20);
    ASSERT_TRUE(OutputHasAfter(term, mark, "This one has 70 columns and 20 rows.")) << term.Output().substr(mark);
    mark = term.Output().size();
    term.Resize(80, 25);
    ASSERT_TRUE(OutputHasAfter(term, mark, "Apply to Vorn Net")) << "the program again";
    term.SendKey(PtyKey::Escape);
    ExitResult end = term.WaitForExit(Timeout);
    ASSERT_TRUE(end.Exited);
    EXPECT_EQ(end.Code, 0);
}
