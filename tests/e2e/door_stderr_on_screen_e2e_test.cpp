// A host that gives the door one terminal for its three standard streams
// (node-pty does): the door's own lines, such as a failed save's, go to the
// log and never over the caller's screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "bbs_client.h"
#include "pty_terminal.h"
#include "vornapp_session.h"

namespace {

constexpr int Timeout = 20000;

bool OutputHas(PtyTerminal& term, size_t from, const std::string& text) {
    return term.WaitUntil([&] { return term.Output().find(text, from) != std::string::npos; }, Timeout);
}

}  // namespace

TEST(DoorStderrOnScreen, AFailedSavesLineGoesToTheLogAlone) {
    const std::string directory = MakeTempDirectory();
    ASSERT_EQ(mkdir((directory + "/42").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((directory + "/42/.APP").c_str(), 0700), 0);  // in the save's way
    {
        std::ofstream drop(directory + "/DOOR32.SYS", std::ios::binary);
        drop << DoorDropFile(0, 0);
    }
    PtyOptions options = VornappOptions();
    options.WorkingDirectory = directory;
    options.Args = {"--door32", "DOOR32.SYS", "--stdio", "--log", "door.log"};
    PtyTerminal term;
    ASSERT_TRUE(term.Start(options)) << term.Error();
    ASSERT_TRUE(OutputHas(term, 0, "continue!"));
    term.SendKey(PtyKey::Enter);
    ASSERT_TRUE(OutputHas(term, 0, "Apply to Vorn Net"));
    size_t menu = term.Output().size();
    for (int i = 0; i < 4; ++i) term.SendKey(PtyKey::Down);
    term.SendKey(PtyKey::Enter);
    ASSERT_TRUE(OutputHas(term, menu, "Cool......"));
    term.SendKey(PtyKey::Enter);
    ExitResult end = term.WaitForExit(Timeout);
    ASSERT_TRUE(end.Exited);
    EXPECT_EQ(end.Code, 21);
    EXPECT_NE(term.Output().find("Runtime error 021"), std::string::npos) << "the caller's notice";
    EXPECT_EQ(term.Output().find("vornapp:"), std::string::npos) << "no line of the sysop's on the caller's screen";
    std::ifstream log(directory + "/door.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("]: save failed: "), std::string::npos) << text.str();
}
