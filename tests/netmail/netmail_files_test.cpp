// The netmail's files on a POSIX file system: a packet put in an inbound
// whose file system lacks a rename that never replaces or hard links, the
// modes and owner of what is written, the temporaries and .bsy files of
// stopped runs, a .bsy that cannot be removed, and a signal in the wait.
// The file calls are wrapped (-Wl,--wrap) so that a test can make them fail.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "app/netmail_signals.h"
#include "netmail/inbound.h"
#include "netmail/netmail_clock.h"
#include "netmail/netmail_files.h"
#include "netmail/netmail_temporaries.h"
#include "netmail_folder.h"
#include "netmail/outbound.h"
#include "netmail/packet.h"

namespace fs = std::filesystem;

namespace {

int renameFailure = 0;  // errno for renameat2, 0: the real call
int linkFailure = 0;
bool busyUnlinkFails = false;

}  // namespace

extern "C" {
int __real_renameat2(int, const char*, int, const char*, unsigned);
int __real_link(const char*, const char*);
int __real_unlink(const char*);

int __wrap_renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    if (renameFailure != 0) {
        errno = renameFailure;
        return -1;
    }
    return __real_renameat2(fromDir, from, toDir, to, flags);
}

int __wrap_link(const char* from, const char* to) {
    if (linkFailure != 0) {
        errno = linkFailure;
        return -1;
    }
    return __real_link(from, to);
}

int __wrap_unlink(const char* path) {
    size_t length = std::strlen(path);
    if (busyUnlinkFails && length > 4 && std::strcmp(path + length - 4, ".bsy") == 0) {
        errno = EACCES;
        return -1;
    }
    return __real_unlink(path);
}
}

namespace {

class NetmailFiles : public NetmailFolderTest {
protected:
    NetmailFiles() : NetmailFolderTest(0) {}
    void TearDown() override {
        renameFailure = linkFailure = 0;
        busyUnlinkFails = false;
        NetmailFolderTest::TearDown();
    }
};

// The file's time set back, as a stopped run's file would be.
void MakeOld(const std::string& path) {
    timespec times[2] = {{time(nullptr) - 600, 0}, {time(nullptr) - 600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

mode_t Umask() {
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

unsigned ModeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A process number that no process has now: a child's, once reaped.
long GoneProcess() {
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

NetmailLetter Application(const std::string& body) {
    NetmailLetter letter;
    letter.From = {77, 3640, 1};
    letter.To = {77, 3640, 1};
    letter.FromName = "John Smith";
    letter.ToName = "Zarin";
    letter.Subject = "Vorn Net node number request";
    letter.Program = "vornapp 1.0.0";
    letter.Body = body;
    return letter;
}

// vfat and exfat have no hard links; some file systems no RENAME_NOREPLACE:
// the packet arrives whole under its own name all the same, and a name in
// use is still never replaced.
TEST_F(NetmailFiles, TheInboundTakesAPacketWithoutHardLinksOrANoReplaceRename) {
    struct Case {
        const char* What;
        int Rename, Link;
    } const cases[] = {
        {"everything there", 0, 0},
        {"no RENAME_NOREPLACE", EINVAL, 0},
        {"no renameat2 at all", ENOSYS, 0},
        {"no RENAME_NOREPLACE, no hard links (vfat)", EINVAL, EPERM},
        {"neither, told otherwise", ENOSYS, EOPNOTSUPP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(Folder)) fs::remove(entry.path(), ignored);
        // The names the next serials give are taken already.
        const uint32_t now = SerialNow();
        std::set<std::string> waiting;
        for (uint32_t serial = now; serial < now + 8; ++serial) {
            waiting.insert(SerialText(serial) + ".pkt");
            Write(In(SerialText(serial) + ".pkt"), "someone else's");
        }
        renameFailure = c.Rename;
        linkFailure = c.Link;
        NetmailLetter letter = Application("saved\r");
        std::string name, why;
        ASSERT_TRUE(DropInInbound(Folder.string(), letter, name, why)) << why;
        renameFailure = linkFailure = 0;
        EXPECT_EQ(waiting.count(name), 0u) << name;
        size_t end = 0;
        std::string packet = Read(In(name));
        EXPECT_TRUE(FindPacketEnd(packet, end, why)) << why;
        EXPECT_NE(packet.find("\rsaved\r"), std::string::npos);
        for (const std::string& other : waiting) EXPECT_EQ(Read(In(other)), "someone else's") << other;
        std::set<std::string> expected = waiting;
        expected.insert(name);
        EXPECT_EQ(Names(), expected);  // no temporary left
    }
}

TEST_F(NetmailFiles, NewPacketsAreTheUsersOwnAndAWaitingOutKeepsItsModeAndOwner) {
    const mode_t mask = Umask();
    // A door's packet and a new .out: 0600 through the umask.
    NetmailLetter letter = Application("saved\r");
    std::string name, why;
    ASSERT_TRUE(DropInInbound(Folder.string(), letter, name, why)) << why;
    EXPECT_EQ(ModeOf(In(name)), 0600u & ~mask);
    const std::string out = In("0e380001.out");
    OutboundQueued queued;
    letter = Application("first\r");
    ASSERT_TRUE(QueueInOutbound(Folder.string(), letter, queued, why)) << why;
    EXPECT_EQ(ModeOf(out), 0600u & ~mask);

    // The sysop's tosser made it 0640 for a mailer of its group, as
    // another user: so it stays.
    ASSERT_EQ(chmod(out.c_str(), 0640), 0);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(out.c_str(), 65534, 65534), 0);
    }
    letter = Application("second\r");
    ASSERT_TRUE(QueueInOutbound(Folder.string(), letter, queued, why)) << why;
    EXPECT_TRUE(queued.Added);
    EXPECT_EQ(ModeOf(out), 0640u);
    struct stat st {};
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    if (root) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }

    // A set-group-ID folder: its group may read and write them too.
    ASSERT_EQ(chmod(Folder.c_str(), 02770), 0);
    letter = Application("saved\r");
    ASSERT_TRUE(DropInInbound(Folder.string(), letter, name, why)) << why;
    EXPECT_EQ(ModeOf(In(name)), 0660u & ~mask);
}

TEST_F(NetmailFiles, StoppedRunsTemporariesGoAndNothingElse) {
    const long gone = GoneProcess();
    const std::string g = std::to_string(gone);
    const std::string alive = std::to_string(static_cast<long>(getppid()));
    std::set<std::string> stopped = {
        "0e380001.vornapp-" + g + ".tmp",
        "vornapp-" + g + "-6769abcd.tmp",
        ".vornapp-check-" + g + ".tmp",
        "0e380001.bsy.vornapp-" + g + ".tmp",
    };
    std::set<std::string> kept = {
        "0e380001.vornapp-" + alive + ".tmp",  // its process runs
        "vornapp-" + alive + "-6769abcd.tmp",
        "0e380001.tmp",                        // not a name of this program's
        "vornapp-" + g + ".tmp",
        "Alex.APP." + g + ".tmp",
        "0e380001.out",
        "6769abcd.pkt",
        "0E380001.vornapp-" + g + ".tmp",
    };
    for (const std::string& name : stopped) Write(In(name), "x");
    for (const std::string& name : kept) Write(In(name), "x");
    // The .bsy a stopped run made goes; a live run's and binkd's stay.
    Write(In("0e380003.bsy"), BusyMark(gone));
    stopped.insert("0e380003.bsy");
    Write(In("0e380004.bsy"), BusyMark(static_cast<long>(getppid())));
    Write(In("0e380005.bsy"), "binkd " + g + "\n");
    kept.insert({"0e380004.bsy", "0e380005.bsy"});
    for (const std::string& name : Names()) MakeOld(In(name));
    // A stopped run's file of a moment ago: perhaps another namespace's live one.
    const std::string young = "0e380002.vornapp-" + g + ".tmp";
    Write(In(young), "x");

    std::vector<std::string> removed = RemoveStoppedTemporaries(Folder.string());
    EXPECT_EQ(std::set<std::string>(removed.begin(), removed.end()), stopped);
    std::set<std::string> left = kept;
    left.insert(young);
    EXPECT_EQ(Names(), left);
}

// A .bsy this program made in a run that stopped goes; a live run's and
// another program's stay, and the line says how old the other's is.
TEST_F(NetmailFiles, OnlyAStoppedRunsOwnBusyFileIsRemoved) {
    const std::string busy = In("0e380001.bsy");
    const long gone = GoneProcess();
    struct Case {
        const char* What;
        std::string Mark;
        bool Old;
        bool Queued;
    } const cases[] = {
        {"this program's, its process gone", BusyMark(gone), true, true},
        {"this program's, its process running", BusyMark(static_cast<long>(getppid())), true, false},
        {"this program's, made a moment ago", BusyMark(gone), false, false},
        {"binkd's", "binkd " + std::to_string(gone) + "\n", true, false},
        {"one of no program's", "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(Folder)) fs::remove(entry.path(), ignored);
        Write(busy, c.Mark);
        if (c.Old) MakeOld(busy);
        NetmailLetter letter = Application("x\r");
        OutboundQueued queued;
        std::string why;
        EXPECT_EQ(QueueInOutbound(Folder.string(), letter, queued, why), c.Queued) << why;
        if (c.Queued) {
            EXPECT_EQ(Names(), std::set<std::string>{"0e380001.out"});
        } else {
            EXPECT_TRUE(queued.Busy);
            EXPECT_EQ(Read(busy), c.Mark);
            EXPECT_EQ(Names(), std::set<std::string>{"0e380001.bsy"});
            EXPECT_NE(why.find(busy + " is held by another program (made " + (c.Old ? "10 min ago" : "")),
                      std::string::npos)
                << why;
        }
    }
}

TEST_F(NetmailFiles, ABusyFileThatCannotBeRemovedIsNamed) {
    busyUnlinkFails = true;
    NetmailLetter letter = Application("x\r");
    OutboundQueued queued;
    std::string why;
    EXPECT_TRUE(QueueInOutbound(Folder.string(), letter, queued, why)) << why;
    busyUnlinkFails = false;
    EXPECT_EQ(queued.BusyLeft, In("0e380001.bsy") + ": " + std::strerror(EACCES));
    EXPECT_EQ(Names(), (std::set<std::string>{"0e380001.bsy", "0e380001.out"}));
}

// Ctrl-C, a hang-up or SIGTERM while another program holds the .bsy: the
// wait ends there, and the signal stays for the program to end on.
TEST_F(NetmailFiles, ASignalEndsTheBusyWait) {
    ConnectNetmailToSignals();
    CatchStopSignals();
    Write(In("0e380001.bsy"), "binkd 1\n");
    OutboundBusyWaitMs = 10 * 60 * 1000;
    raise(SIGTERM);
    NetmailLetter letter = Application("x\r");
    OutboundQueued queued;
    std::string why;
    EXPECT_FALSE(QueueInOutbound(Folder.string(), letter, queued, why));
    EXPECT_TRUE(queued.Stopped);
    EXPECT_EQ(StopSignalTaken(), SIGTERM);
    EXPECT_EQ(Names(), std::set<std::string>{"0e380001.bsy"});
}

TEST(TemporaryNames, AreKnownByTheirProcessAlone) {
    EXPECT_EQ(TemporaryProcess(OutboundTemporaryName("0e380001", 4242)), 4242);
    EXPECT_EQ(TemporaryProcess(InboundTemporaryName(4242, "6769abcd")), 4242);
    EXPECT_EQ(TemporaryProcess(AsideBusyName("0e380001", 4242)), 4242);
    EXPECT_EQ(TemporaryProcess(".vornapp-check-4242.tmp"), 4242);
    for (const char* other : {"0e380001.vornapp-.tmp", "0e380001.vornapp-042.tmp", "vornapp-4242-6769ABCD.tmp",
                              "vornapp-4242.tmp", ".Alex.APP.vornapp-4242.tmp", "Alex.APP.4242.tmp",
                              "0e38001.vornapp-4242.tmp", "0e380001.vornapp-4242.tmp.x"})
        EXPECT_EQ(TemporaryProcess(other), 0) << other;
    EXPECT_EQ(BusyMarkProcess(BusyMark(77)), 77);
    EXPECT_EQ(BusyMarkProcess("binkd 77\n"), 0);
    EXPECT_EQ(BusyMarkProcess("vornapp 77"), 0);
}

}  // namespace
