// The typical run as a BBS caller makes it through the door: on a telnet
// socket to a CTerm and to a plain ANSI terminal of either wrap rule, and on
// pipes with --stdio. Every stop must look as on an xterm, cell by cell;
// the file lands in the caller's folder; the palette and the music go only
// to a CTerm.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>

#include "bbs_client.h"
#include "door_typical_run.h"

namespace {

constexpr int Timeout = 30000;

struct DoorKind {
    const char* Name;
    BbsLink Link;
    bool Cterm;
    bool VtWrap;
};

const DoorKind Kinds[] = {
    {"cterm_socket", BbsLink::Socket, true, false},
    {"ansi_socket_wraps_at_once", BbsLink::Socket, false, false},
    {"ansi_socket_wraps_late", BbsLink::Socket, false, true},
    {"ansi_stdio_pipes", BbsLink::Pipes, false, false},
};

void PrintTo(const DoorKind& kind, std::ostream* out) { *out << kind.Name; }

class DoorTypicalRun : public ::testing::TestWithParam<DoorKind> {};

TEST_P(DoorTypicalRun, LooksAsOnAnXtermAndSavesInTheCallersFolder) {
    const DoorKind& kind = GetParam();
    const std::string doorDirectory = MakeTempDirectory();
    const std::string referenceDirectory = MakeTempDirectory();

    DoorRunRecord reference;
    std::thread beside([&] {
        PtyTerminal term;
        if (!term.Start(VornappOptions(80, 25, referenceDirectory))) {
            reference.Failure = "the reference did not start";
            return;
        }
        DriveTypicalRun(term, referenceDirectory + "/Alex.APP", reference, Timeout);
    });

    BbsOptions options;
    options.Directory = doorDirectory;
    options.Link = kind.Link;
    options.Cterm = kind.Cterm;
    options.VtWrap = kind.VtWrap;
    options.DropFile = DoorDropFile(kind.Link == BbsLink::Socket ? 2 : 0, options.SocketFd, "42");
    BbsClient client;
    ASSERT_TRUE(client.Start(options)) << client.Error();
    DoorRunRecord run;
    DriveTypicalRun(client, doorDirectory + "/42/Alex.APP", run, Timeout);
    beside.join();
    ASSERT_EQ(run.Failure, "");
    ASSERT_EQ(reference.Failure, "") << "the reference run";

    EXPECT_TRUE(run.End.Exited);
    EXPECT_EQ(run.End.Code, 0);
    EXPECT_EQ(client.Stderr(), "");
    EXPECT_EQ(client.TelnetFaults(), 0);
    EXPECT_EQ(client.AttributeQueries(), 1) << "the terminal is asked what it is once";

    // The file: in the caller's folder, the same as on the sysop's own terminal.
    const std::string file = ReadWholeFile(doorDirectory + "/42/Alex.APP");
    EXPECT_EQ(file, ReadWholeFile(referenceDirectory + "/Alex.APP"));
    EXPECT_NE(file.find("The_Quiet_Harbor,Millbrook_TX,Alex_Sampleton,1-214-555-2000,9600"), std::string::npos);
    struct stat st {};
    EXPECT_NE(stat((doorDirectory + "/Alex.APP").c_str(), &st), 0) << "nothing beside the caller's folder";

    // Code page 437 only: no UTF-8, no line-drawing switch.
    const std::string& out = client.Output();
    EXPECT_EQ(out.find("\xE2\x94"), std::string::npos) << "UTF-8 box drawing sent";
    EXPECT_EQ(out.find("\033(0"), std::string::npos);
    EXPECT_EQ(out.find('\x0F'), std::string::npos) << "SI sent";

    if (kind.Cterm) {
        EXPECT_NE(run.FadeOutput.find("\033]4;"), std::string::npos) << "no palette change in the fade";
        EXPECT_EQ(LastPaletteString(out), PaletteString::OwnColours) << "the palette is not given back at the end";
        EXPECT_FALSE(client.MusicSeen().empty()) << "the quit screen's chirps are not heard";
    } else {
        EXPECT_EQ(out.find("\033]"), std::string::npos) << "an OSC sent to a terminal that is not a CTerm";
        EXPECT_TRUE(client.MusicSeen().empty()) << "music sent to a terminal that is not a CTerm";
        EXPECT_EQ(out.find("\033[|"), std::string::npos);
        EXPECT_TRUE(run.DarkerCellsDrawn) << "the fade is not drawn darker";
    }

    CompareOptions compare;
    for (int stop = 0; stop < DoorStops; ++stop) {
        SCOPED_TRACE(DoorStopNames[stop]);
        ScreenSnapshot shown = run.Screens[stop];
        ScreenSnapshot expected = reference.Screens[stop];
        IgnoreBlankForegrounds(shown);
        IgnoreBlankForegrounds(expected);
        EXPECT_EQ(StrayText(shown.Text), "") << shown.Text;
        compare.BannerRows = DoorBannerRows[stop];
        compare.PromptRow = stop == QuitStop || stop == MainStop ? 0 : 23;
        EXPECT_EQ(ScreenDifference(expected, shown, compare), "") << shown.Text;
    }
}

INSTANTIATE_TEST_SUITE_P(Links, DoorTypicalRun, ::testing::ValuesIn(Kinds),
                         [](const ::testing::TestParamInfo<DoorKind>& kind) { return std::string(kind.param.Name); });

}  // namespace
