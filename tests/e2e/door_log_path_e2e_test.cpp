// What reaches the sysop's log from outside (the drop file's path, which
// the host gives) is written escaped: a path holding a line end gives no
// second line, let alone a forged one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "bbs_client.h"
#include "screen_snapshot.h"
#include "two_doors.h"
#include "vornapp_session.h"

namespace {

constexpr int Timeout = 20000;

}  // namespace

// The door is driven over pipes to its main menu and then ended, so that the log gets both its
// opening line and its end line. Both carry caller data, and the first also carries the drop
// file's path.
TEST(DoorLogPath, ADropFilePathWithALineEndIsOneLineOfTheLog) {
    BbsOptions o;
    o.Directory = MakeTempDirectory();
    o.Link = BbsLink::Pipes;
    // The line end sits inside the folder's name, so an unescaped path would continue on a line
    // shaped like a real end line. A POSIX name may hold any byte but a slash and NUL, so mkdir
    // takes it.
    const std::string folder =
        MakeTempDirectory() + "/node1\n2027-01-04 07:30:07 +0000 vornapp[1]: end: status 0, node 1, record 99";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    {
        // The inner block closes the stream, so the drop file is complete on disk before the door
        // starts.
        std::ofstream drop(folder + "/DORINFO1.DEF", std::ios::binary);
        drop << "New "
                "BBS\r\nN/A\r\nN/"
                "A\r\nCOM1\r\n57600\r\n0\r\nAlex\r\nSampleton\r\nSpringfield\r\n2\r\n100\r\n546\r\n-1\r\n";
    }
    o.Args = {"--dropfile", folder + "/DORINFO1.DEF", "--log", "door.log"};
    BbsClient door;
    ASSERT_TRUE(StartToMainMenu(door, o, Timeout)) << door.Error() << door.Stderr() << DescribeScreen(door);
    door.Send("\033");
    ExitResult end = door.WaitForExit(Timeout);
    ASSERT_TRUE(end.Exited);
    EXPECT_EQ(end.Code, 0);
    std::ifstream in(o.Directory + "/door.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // A raw line end would make three lines. The check is fatal because lines[0] and lines[1] are
    // indexed below.
    ASSERT_EQ(lines.size(), 2u) << ReadWholeFile(o.Directory + "/door.log");
    // The line end is expected as one question mark: "/node1\n2027" reads "/node1?2027".
    EXPECT_NE(
        lines[0].find("/node1?2027-01-04 07:30:07 +0000 vornapp[1]: end: status 0, node 1, record 99/DORINFO1.DEF, "
                      "node 1, name Alex_Sampleton.caller"),
        std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("]: end: status 0"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find(", node 1, name Alex_Sampleton.caller"), std::string::npos) << lines[1];
    std::printf("the log of a drop file whose path holds a line end:\n%s",
                ReadWholeFile(o.Directory + "/door.log").c_str());
}
