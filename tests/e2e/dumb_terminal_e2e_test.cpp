// A terminal that cannot place the cursor is refused with a message instead
// of having the screens scroll past as unreadable text.
#include <gtest/gtest.h>

#include "pty_terminal.h"
#include "vornapp_session.h"

TEST(DumbTerminal, IsRefusedWithAMessageAndStatus1) {
    PtyTerminal term;
    PtyOptions options = VornappOptions();
    options.Term = "dumb";
    ASSERT_TRUE(term.Start(options)) << term.Error();
    ExitResult end = term.WaitForExit(10000);
    ASSERT_TRUE(end.Exited) << DescribeScreen(term);
    EXPECT_EQ(end.Code, 1);
    EXPECT_TRUE(term.ScreenContains("cannot place the cursor")) << DescribeScreen(term);
    EXPECT_FALSE(term.ScreenContains("Press")) << "the intro must not have started";
}
