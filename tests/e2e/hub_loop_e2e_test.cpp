// The join as a loop, with the real programs on 127.0.0.1: the applicant's
// vornapp queues the application, his binkd polls the hub's binkd, the
// hub's crashmail tosses it into a *.MSG folder, vornapp --hub lists it and
// gives it 77:3640/5; the applicant's next poll collects the held reply,
// his crashmail tosses it, crashlist indexes the segment and crashgetnode
// reads the new line back, and a hub binkd with the node file takes the
// applicant's secure session as 77:3640/5.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "applicant_save.h"
#include "ftn_judges.h"
#include "vornapp_session.h"

namespace {

// Milliseconds for each single wait, not for a whole test.
constexpr int Timeout = 30000;

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char ch : text) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return quoted + "'";
}

// Binary, so the CR LF of a nodelist segment reaches the disk as given. The stream closes on
// return, so a program started next reads the full file.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

struct Ran {
    // Stays -1 unless the shell ended by an exit, so a run that was cut off can't pass for status
    // 0.
    int Status = -1;
    std::string Out, Err;
};

// A program run to its end, its output kept.
Ran RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& scratch) {
    std::string command = Quoted(program);
    for (const std::string& arg : args) {
        command += ' ';
        command += Quoted(arg);
    }
    // Input from /dev/null gives a program that reads it an end of file instead of a wait. Both
    // output files are overwritten by the next run in the same scratch folder, so they are read
    // into the result before returning.
    command += " </dev/null >" + Quoted(scratch + "/out") + " 2>" + Quoted(scratch + "/err");
    Ran ran;
    int status = std::system(command.c_str());
    ran.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ran.Out = FileBytes(scratch + "/out");
    ran.Err = FileBytes(scratch + "/err");
    return ran;
}

// The judges' binkd: their start puts the unpacked peers (and /usr/sbin)
// on the PATH.
std::string Binkd() { return "binkd"; }

// A configuration's lines with those starting with one of `drop` left
// out, then `more`.
std::string Config(const std::string& path, const std::vector<std::string>& drop, const std::string& more) {
    std::string text = FileBytes(path), kept;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        bool dropped = false;
        // True when the line begins with `start`. The callers' trailing space makes it match a
        // whole keyword: "node " drops a node line but would keep one that begins with "nodes".
        for (const std::string& start : drop) dropped = dropped || line.rfind(start, 0) == 0;
        // A last line without a newline gets one here, so `more` starts on a line of its own.
        if (!dropped) kept += line + "\n";
    }
    return kept + more;
}

// Each test gets a new fixture, with its own hub, ports and folders. `root` holds both sides' mail
// folders, `directory` is where the applicant's vornapp works, and `scratch` takes the output of
// RunProgram.
class HubLoop : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // Comes before the rest: it makes the folder the paths below are built on and puts the
        // peers' programs on the PATH. No password is given, so the first sessions are not
        // password protected.
        ASSERT_TRUE(judges.Start(why)) << why;
        root = judges.Root();
        directory = MakeTempDirectory();
        scratch = MakeTempDirectory();
        ASSERT_FALSE(directory.empty());
        // The folders that the applicant's crash.prefs names, and the one for the nodelist, made
        // before a program is pointed at them.
        for (const char* folder : {"/nodelist", "/applicant/netmail", "/applicant/bad", "/applicant/crash",
                                   "/applicant/crash/temp", "/applicant/crash/packets", "/applicant/crash/outbound"})
            std::filesystem::create_directories(root + folder);
        segment = root + "/nodelist/vornnet.001";
        nodes = root + "/hub/nodes.cfg";
        // A segment with the net's host and node 1 only, so number 5 is free and its line becomes
        // the last one. The text carries no zone; the 77 in the prefs file below supplies it for
        // the lookup of 77:3640/5.
        WriteFile(segment, "Host,3640,Harbor_Light_BBS,Loopback,Zarin,-Unpublished-,300,XA\r\n"
                           ",1,Harbor_Light_BBS,Loopback,Zarin,-Unpublished-,300,XA\r\n");
        WriteFile(root + "/nodelist/cmnodelist.prefs", "vornnet 77\n");
    }
    void TearDown() override {
        // Still -1 when no second hub was started or fork failed, and kill with -1 would signal
        // every process this user may signal. The waitpid reaps the child so that it doesn't
        // outlive its test.
        if (secureHub > 0) {
            kill(secureHub, SIGTERM);
            waitpid(secureHub, nullptr, 0);
        }
    }

    // Shared by the command line and screen tests. The netmail folder is the one Toss fills, and
    // the outbound is the one the hub's binkd serves, so a reply written here goes out at the
    // applicant's next poll.
    std::vector<std::string> HubArgs() const {
        return {"--hub", "--netmail", root + "/netmail", "--segment", segment, "--binkd-nodes", nodes,
                "--outbound", root + "/hub/outbound"};
    }
    Ran Hub(std::vector<std::string> more) const {
        std::vector<std::string> args = HubArgs();
        args.insert(args.end(), more.begin(), more.end());
        return RunProgram(VornappPath(), args, scratch);
    }

    // The applicant's crashmail, tossing what his binkd received.
    bool TossAtApplicant(std::string& why) {
        const std::string a = root + "/applicant";
        // The AKA is 77:3640/9999, the address the reply is sent to, so crashmail takes it as mail
        // for this system and stores it in the netmail folder. The inbound is the insecure one,
        // where the session without a password left the packet.
        WriteFile(a + "/crash.prefs", "SYSOP \"Alex Sampleton\"\nLOGFILE \"" + a + "/crash/crashmail.log\"\nLOGLEVEL 6\n"
                  "DEFAULTZONE 77\nINBOUND \"" + a + "/insecure\"\nOUTBOUND \"" + a + "/crash/outbound\"\n"
                  "TEMPDIR \"" + a + "/crash/temp\"\nCREATEPKTDIR \"" + a + "/crash/packets\"\nPACKETDIR \"" + a +
                  "/crash/packets\"\nSTATSFILE \"" + a + "/crash/crashmail.stats\"\nAKA 77:3640/9999\n"
                  "NETMAIL \"NETMAIL\" 77:3640/9999 MSG \"" + a + "/netmail\"\nAREA \"BAD\" 77:3640/9999 MSG \"" + a +
                  "/bad\"\n");
        Ran ran = RunProgram("crashmail", {"SETTINGS", a + "/crash.prefs", "TOSSDIR", a + "/insecure"}, scratch);
        // Filled on success too, because the test prints the toss's log.
        why = ran.Out + ran.Err + FileBytes(a + "/crash/crashmail.log");
        return ran.Status == 0;
    }

    // A second hub binkd that includes the node file, on a port of its own.
    bool StartSecureHub(int& port, std::string& why) {
        port = FreePort();
        const std::string cfg = root + "/hub/secure.cfg";
        // The first hub is still running, so its port, log and pid file are replaced here. The
        // included node file holds the new password, which means the number must be assigned
        // before this is called.
        WriteFile(cfg, Config(root + "/hub/binkd.cfg", {"listen ", "log ", "pid-file "},
                              "listen 127.0.0.1:" + std::to_string(port) + "\nlog " + root +
                                  "/hub/secure.log\npid-file " + root + "/hub/secure.pid\ninclude " + nodes + "\n"));
        // Forked rather than run through the shell, so that TearDown has the pid of binkd itself
        // to signal and reap.
        secureHub = fork();
        if (secureHub == 0) {
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            execlp(Binkd().c_str(), "binkd", "-s", cfg.c_str(), static_cast<char*>(nullptr));
            // Reached only when exec fails. Without it the child would go on as a second copy of
            // the test; the parent notices the failure as a log line that never comes.
            _exit(127);
        }
        // The applicant must not call before the port is open, and this line in the log tells that
        // it is.
        if (!WaitForFileText(root + "/hub/secure.log", "servmgr listen", Timeout)) {
            why = "the hub's second binkd did not start:\n" + FileBytes(root + "/hub/secure.log");
            return false;
        }
        return true;
    }

    // The packets the first poll brought, copied to `keep` before the toss
    // when it is named.
    void Apply(std::string& msgid, const std::string& keep = {});
    // The hub's screen in a pty: the application read, given 77:3640/5.
    void AssignOnScreen(const std::vector<std::string>& extra);

    FtnJudges judges;
    std::string root, directory, scratch, segment, nodes;
    // Set by StartSecureHub, ended by TearDown.
    pid_t secureHub = -1;
    // The applicant's terminal; the hub's screen has one of its own in AssignOnScreen.
    PtyTerminal term;
};

// The applicant saves; his binkd polls; the hub's crashmail tosses. The
// application's MSGID.
void HubLoop::Apply(std::string& msgid, const std::string& keep) {
    // ASSERT macros need a void function, hence the result through `msgid`. They also leave this
    // function only, so a caller that goes on to use the result wraps the call in
    // ASSERT_NO_FATAL_FAILURE.
    PtyOptions options = VornappOptions(80, 25, directory);
    // The application goes straight into the outbound that the applicant's binkd sends from.
    options.Args = {"--outbound", judges.Outbound()};
    std::string why;
    ASSERT_TRUE(StartAtMainMenu(term, options, Timeout, &why)) << why;
    ASSERT_TRUE(FillSaveAndLeave(term, 1, directory + "/Alex.APP"));
    // Polled only after vornapp has ended, when it has nothing more to write to the outbound.
    ASSERT_TRUE(term.WaitForExit(Timeout).Exited);
    ASSERT_TRUE(judges.Poll(why)) << why;
    // Copied before the toss, which works on this same inbound; the JAM test then tosses the copy
    // by itself.
    if (!keep.empty()) {
        std::filesystem::create_directories(keep);
        for (const std::string& name : FolderNames(judges.HubInbound()))
            std::filesystem::copy_file(judges.HubInbound() + "/" + name, keep + "/" + name);
    }
    ASSERT_TRUE(judges.Toss(why)) << why;
    std::cout << "--- the first poll and the hub's toss\n" << judges.Logs();
    std::vector<TossedMessage> netmail = judges.Netmail();
    ASSERT_EQ(netmail.size(), 1u) << judges.Logs();
    // "MSGID: " is seven characters, so substr(7) leaves the bare id, the form in which --list
    // shows it and --assign takes it.
    for (const std::string& kludge : netmail[0].Kludges)
        if (kludge.rfind("MSGID: ", 0) == 0) msgid = kludge.substr(7);
    ASSERT_FALSE(msgid.empty());
}

TEST_F(HubLoop, TheApplicationIsAnsweredAndTheReplyCollected) {
    std::string msgid, why;
    ASSERT_NO_FATAL_FAILURE(Apply(msgid));

    // The hub lists it and gives it 77:3640/5.
    Ran list = Hub({"--list"});
    ASSERT_EQ(list.Status, 0) << list.Err;
    std::cout << "--- vornapp --hub --list\n" << list.Out;
    // Found at position 0: the first line of the list starts with the id, ended by a tab.
    ASSERT_EQ(list.Out.rfind(msgid + "\t", 0), 0u) << list.Out;
    EXPECT_NE(list.Out.find("\tThe Quiet Harbor\tAlex Sampleton\tnew\n"), std::string::npos) << list.Out;
    Ran assign = Hub({"--assign", msgid, "5", "--flags", "IBN,INA:127.0.0.1"});
    ASSERT_EQ(assign.Status, 0) << assign.Err;
    std::cout << "--- vornapp --hub --assign\n" << assign.Out << assign.Err;
    // Eight characters of password and a newline, and nothing else on standard output, so a script
    // can take it as it is.
    ASSERT_EQ(assign.Out.size(), 9u) << assign.Out;
    const std::string password = assign.Out.substr(0, 8);
    // Compared as a whole file: one line, with the same password that was printed.
    EXPECT_EQ(FileBytes(nodes), "node 77:3640/5@vornnet - " + password + "\n");
    // The name is net and node in hex: 3640 is 0e38 and 9999 is 270f. The reply waits under the
    // temporary address because the applicant still polls with it, not under his new number 5.
    const std::string hut = root + "/hub/outbound/0e38270f.hut";
    ASSERT_TRUE(std::filesystem::exists(hut));
    // Flushed because od writes to the same output by itself; text still in the buffer would
    // appear after the dump.
    std::cout << "--- the held reply, " << hut << "\n" << std::flush;
    if (std::system(("od -A x -t x1z -v " + Quoted(hut)).c_str()) != 0) std::cout << "(od could not show it)\n";
    std::cout << "--- the segment\n" << FileBytes(segment) << "--- the node file\n" << FileBytes(nodes);
    EXPECT_EQ(Hub({"--list"}).Out.find("\tnew\n"), std::string::npos);

    // The applicant's next poll collects the held reply, and his crashmail
    // tosses it.
    ASSERT_TRUE(judges.Poll(why)) << why;
    // The packet leaves the outbound once it has been sent, so its absence shows that the poll
    // collected it.
    EXPECT_FALSE(std::filesystem::exists(hut)) << "the held reply was not given to the applicant\n" << judges.Logs();
    std::vector<std::string> received;
    // Other files in the inbound are passed over; exactly one packet is expected.
    for (const std::string& name : FolderNames(root + "/applicant/insecure"))
        if (name.size() > 4 && name.substr(name.size() - 4) == ".pkt") received.push_back(name);
    ASSERT_EQ(received.size(), 1u) << judges.Logs();
    ASSERT_TRUE(TossAtApplicant(why)) << why;
    std::cout << "--- the second poll\n" << FileBytes(root + "/applicant/binkd.log")
              << "--- the applicant's toss\n" << why;
    std::vector<std::string> tossed;
    for (const std::string& name : FolderNames(root + "/applicant/netmail"))
        if (name.size() > 4 && name.substr(name.size() - 4) == ".msg") tossed.push_back(name);
    ASSERT_EQ(tossed.size(), 1u) << why;
    TossedMessage reply = ReadStoredMessage(FileBytes(root + "/applicant/netmail/" + tossed[0]));
    EXPECT_EQ(reply.From, "Zarin");
    EXPECT_EQ(reply.To, "Alex Sampleton");
    EXPECT_EQ(reply.Subject, "Re: Vorn Net node number request");
    ASSERT_GE(reply.Kludges.size(), 3u);
    // Destination first, then origin: from the hub's node 1 to the applicant's temporary address.
    EXPECT_EQ(reply.Kludges[0], "INTL 77:3640/9999 77:3640/1");
    EXPECT_EQ(reply.Kludges[1].rfind("MSGID: 77:3640/1 ", 0), 0u);
    // Carries the application's own id, which ties the reply to it.
    EXPECT_EQ(reply.Kludges[2], "REPLY: " + msgid);
    // Spaces become underscores, since commas separate the fields, and the flags given to --assign
    // follow those of the application. The telephone number here ends in 2000; the one the
    // password is told over, checked in the body below, ends in 1000.
    const std::string line =
        ",5,The_Quiet_Harbor,Millbrook_TX,Alex_Sampleton,1-214-555-2000,9600,CM,XA,V32b,V42b,IBN,INA:127.0.0.1";
    EXPECT_NE(reply.Body.find("your system is node 77:3640/5.\r"), std::string::npos) << reply.Body;
    EXPECT_NE(reply.Body.find(line + "\r"), std::string::npos) << reply.Body;
    EXPECT_NE(reply.Body.find("  address 77:3640/5@vornnet\r"), std::string::npos) << reply.Body;
    EXPECT_NE(reply.Body.find("by telephone, at 1-214-555-1000."), std::string::npos) << reply.Body;
    // The password goes by telephone, so the reply must not contain it anywhere.
    EXPECT_EQ(reply.Body.find(password), std::string::npos);

    // The segment indexed and the new node read back field for field.
    EXPECT_EQ(FileBytes(segment).substr(FileBytes(segment).size() - line.size() - 2), line + "\r\n");
    // Must run before crashgetnode, which looks the node up in the index this makes.
    Ran indexed = RunProgram("crashlist", {root + "/nodelist"}, scratch);
    ASSERT_EQ(indexed.Status, 0) << indexed.Out << indexed.Err;
    Ran node = RunProgram("crashgetnode", {"77:3640/5", root + "/nodelist"}, scratch);
    std::cout << "--- crashgetnode 77:3640/5\n" << node.Out;
    ASSERT_EQ(node.Status, 0) << node.Out << node.Err;
    // Each is searched for with its newline, so a value with something more after it doesn't
    // match.
    for (const char* field : {"Node 77:3640/5.0", "Name: The_Quiet_Harbor", "Location: Millbrook_TX",
                              "Sysop: Alex_Sampleton", "Phone: 1-214-555-2000", "Baud: 9600",
                              "Flags: CM,XA,V32b,V42b,IBN,INA:127.0.0.1"})
        EXPECT_NE(node.Out.find(std::string(field) + "\n"), std::string::npos) << field << "\n" << node.Out;

    // A hub binkd with the node file takes the applicant's secure session
    // as 77:3640/5 with the new password.
    int port = 0;
    ASSERT_TRUE(StartSecureHub(port, why)) << why;
    const std::string applicant = root + "/applicant/secure.cfg";
    // The new address, the second hub's port and the new password replace the old lines. Written
    // to a file of its own, so the configuration of the earlier polls stays as it was.
    WriteFile(applicant, Config(root + "/applicant/binkd.cfg", {"address ", "node ", "log ", "pid-file ", "iport "},
                                "address 77:3640/5@vornnet\nnode 77:3640/1@vornnet 127.0.0.1:" + std::to_string(port) +
                                    " " + password + "\nlog " + root + "/applicant/secure.log\npid-file " + root +
                                    "/applicant/secure.pid\n"));
    // A file to send: in a secure session it lands in the hub's secure inbound.
    WriteFile(root + "/applicant/hello.txt", "from the new node\n");
    // Net 3640 and node 1 in hex, so this is the list of files waiting for the hub, one path to a
    // line.
    WriteFile(judges.Outbound() + "/0e380001.flo", root + "/applicant/hello.txt\n");
    Ran poll = RunProgram(Binkd(), {"-p", "-P", "77:3640/1@vornnet", applicant}, scratch);
    EXPECT_EQ(poll.Status, 0) << poll.Out << poll.Err;
    // The hub is a process of its own and may finish its side after the applicant's binkd has
    // ended. The checks of its log and inbound below rely on this line being there.
    ASSERT_TRUE(WaitForFileText(root + "/hub/secure.log", "done (from 77:3640/5@vornnet", Timeout))
        << FileBytes(root + "/hub/secure.log");
    const std::string hubLog = FileBytes(root + "/hub/secure.log");
    std::cout << "--- the secure session, the hub's log\n" << hubLog << "--- the applicant's log\n"
              << FileBytes(root + "/applicant/secure.log");
    EXPECT_NE(hubLog.find("pwd protected session"), std::string::npos) << hubLog;
    // The folder tells how the session was taken: /hub/inbound with the password, /hub/insecure
    // without it.
    EXPECT_EQ(FileBytes(root + "/hub/inbound/hello.txt"), "from the new node\n") << hubLog;
    EXPECT_FALSE(std::filesystem::exists(root + "/hub/insecure/hello.txt"));
}

// The same application tossed by crashmail into a JAM netmail base: read
// there as from the *.MSG folder, and answered the same way.
TEST_F(HubLoop, AJamBaseIsReadAsCrashmailWritesIt) {
    std::string msgid, why;
    // Apply creates this folder and leaves the packets there untossed.
    const std::string packets = root + "/jam/inbound";
    ASSERT_NO_FATAL_FAILURE(Apply(msgid, packets));
    const std::string j = root + "/jam";
    for (const char* folder : {"/base", "/bad", "/temp", "/packets", "/outbound"})
        std::filesystem::create_directories(j + folder);
    // The hub's own address this time, with the netmail area as a JAM base. Its path has no
    // extension: crashmail adds one for each of the base's files.
    WriteFile(j + "/crash.prefs", "SYSOP \"Zarin\"\nLOGFILE \"" + j + "/crashmail.log\"\nLOGLEVEL 6\n"
              "DEFAULTZONE 77\nINBOUND \"" + packets + "\"\nOUTBOUND \"" + j + "/outbound\"\nTEMPDIR \"" + j +
              "/temp\"\nCREATEPKTDIR \"" + j + "/packets\"\nPACKETDIR \"" + j + "/packets\"\nSTATSFILE \"" + j +
              "/crashmail.stats\"\nAKA 77:3640/1\nNETMAIL \"NETMAIL\" 77:3640/1 JAM \"" + j + "/base/netmail\"\n"
              "AREA \"BAD\" 77:3640/1 MSG \"" + j + "/bad\"\n");
    Ran tossed = RunProgram("crashmail", {"SETTINGS", j + "/crash.prefs", "TOSSDIR", packets}, scratch);
    ASSERT_EQ(tossed.Status, 0) << tossed.Out << tossed.Err;
    std::cout << "--- the hub's toss into a JAM base\n" << FileBytes(j + "/crashmail.log");
    ASSERT_TRUE(std::filesystem::exists(j + "/base/netmail.jhr")) << FileBytes(j + "/crashmail.log");

    // The arguments of HubArgs with --jam in place of --netmail; segment, node file and outbound
    // are the same ones.
    std::vector<std::string> args = {"--hub", "--jam", j + "/base/netmail", "--segment", segment,
                                     "--binkd-nodes", nodes, "--outbound", root + "/hub/outbound"};
    // A copy, so that `args` stays free of --list for the assignment below.
    std::vector<std::string> listArgs = args;
    listArgs.push_back("--list");
    Ran list = RunProgram(VornappPath(), listArgs, scratch);
    ASSERT_EQ(list.Status, 0) << list.Err;
    std::cout << "--- vornapp --hub --jam ... --list\n" << list.Out;
    EXPECT_EQ(list.Out.rfind(msgid + "\t", 0), 0u) << list.Out;
    EXPECT_NE(list.Out.find("\tThe Quiet Harbor\tAlex Sampleton\tnew\n"), std::string::npos) << list.Out;

    // No --flags here, so the segment's line must end right after the application's V42b, as the
    // CR LF in the check shows.
    args.insert(args.end(), {"--assign", msgid, "5"});
    Ran assign = RunProgram(VornappPath(), args, scratch);
    ASSERT_EQ(assign.Status, 0) << assign.Err;
    EXPECT_NE(FileBytes(segment).find(
                  ",5,The_Quiet_Harbor,Millbrook_TX,Alex_Sampleton,1-214-555-2000,9600,CM,XA,V32b,V42b\r\n"),
              std::string::npos)
        << FileBytes(segment);
    const std::string held = FileBytes(root + "/hub/outbound/0e38270f.hut");
    // No poll follows in this test, so the reply is read straight from the held packet. The escape
    // stops at 01 because R is not a hex digit.
    EXPECT_NE(held.find("\x01REPLY: " + msgid + "\r"), std::string::npos);
    EXPECT_NE(held.find("Re: Vorn Net node number request"), std::string::npos);
    // The base is only read.
    EXPECT_EQ(FolderNames(j + "/base"),
              (std::vector<std::string> {"netmail.jdt", "netmail.jdx", "netmail.jhr", "netmail.jlr"}));
}

void HubLoop::AssignOnScreen(const std::vector<std::string>& extra) {
    std::string msgid;
    ASSERT_NO_FATAL_FAILURE(Apply(msgid));
    PtyTerminal hub;
    PtyOptions options = VornappOptions(80, 25, directory);
    options.Args = HubArgs();
    // Added after the common arguments, so both screen tests walk the same steps and differ only
    // in this.
    options.Args.insert(options.Args.end(), extra.begin(), extra.end());
    ASSERT_TRUE(hub.Start(options)) << hub.Error();
    // From here each key is sent only after the text it answers has appeared; sent earlier it
    // could reach the screen before.
    ASSERT_TRUE(hub.WaitForText("The Quiet Harbor", Timeout, 5)) << DescribeScreen(hub);
    ASSERT_TRUE(hub.WaitForText("1 application", Timeout, 23)) << DescribeScreen(hub);
    std::cout << "--- the hub's list\n" << hub.ScreenText() << "\n";
    hub.SendKey(PtyKey::Enter);
    // The review's two pages, each ended at its prompt.
    ASSERT_TRUE(hub.WaitForText("Your BBS Name:      The Quiet Harbor", Timeout, 2)) << DescribeScreen(hub);
    // The page's text can be there before its prompt takes keys, so the prompt is waited for as
    // well.
    ASSERT_TRUE(WaitForPromptAnimating(hub, Timeout)) << DescribeScreen(hub);
    hub.SendKey(PtyKey::Enter);
    ASSERT_TRUE(hub.WaitForText("I want these echo's turned on!", Timeout, 1)) << DescribeScreen(hub);
    ASSERT_TRUE(WaitForPromptAnimating(hub, Timeout)) << DescribeScreen(hub);
    hub.SendKey(PtyKey::Enter);
    ASSERT_TRUE(hub.WaitForText("A    assign a node number", Timeout, 12)) << DescribeScreen(hub);
    hub.Send("a");
    ASSERT_TRUE(hub.WaitForText("Node number (1-32767", Timeout, 15)) << DescribeScreen(hub);
    // The number and the flags are typed lines and need the CR; the menu's "a" and the question's
    // "n" are single keys.
    hub.Send("5\r");
    ASSERT_TRUE(hub.WaitForText("Extra flags", Timeout, 16)) << DescribeScreen(hub);
    hub.Send("IBN\r");
    ASSERT_TRUE(hub.WaitForText("Put the password in the reply?", Timeout, 17)) << DescribeScreen(hub);
    // With "n" the password stays out of the reply, and the screen names the telephone number to
    // give it by.
    hub.Send("n");
    ASSERT_TRUE(hub.WaitForText("Give it to Alex Sampleton by telephone: 1-214-555-1000", Timeout, 14))
        << DescribeScreen(hub);
    std::cout << "--- the assignment on the hub's screen\n" << hub.ScreenText() << "\n";
    // The text is 35 characters with a space at either end, so a longer number or name would not
    // match.
    EXPECT_EQ(hub.RowText(1).substr(0, 35), " 77:3640/5 given to Alex Sampleton ");
    // The segment's line over two rows, broken after a comma.
    EXPECT_EQ(hub.RowText(4).substr(0, 80),
              "  ,5,The_Quiet_Harbor,Millbrook_TX,Alex_Sampleton,1-214-555-2000,9600,CM,XA,    ");
    EXPECT_EQ(hub.RowText(5).substr(0, 16), "  V32b,V42b,IBN ");
    // Read off the screen and compared with the node file: what the sysop passes on must be what
    // binkd will check.
    const std::string password = hub.Text(21, 13, 8);
    EXPECT_EQ(FileBytes(nodes), "node 77:3640/5@vornnet - " + password + "\n");
    EXPECT_NE(FileBytes(segment).find(
                  ",5,The_Quiet_Harbor,Millbrook_TX,Alex_Sampleton,1-214-555-2000,9600,CM,XA,V32b,V42b,IBN\r\n"),
              std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(root + "/hub/outbound/0e38270f.hut"));
    ASSERT_TRUE(WaitForPromptAnimating(hub, Timeout)) << DescribeScreen(hub);
    // Enter goes back to the application, now marked as answered; the first Escape leads to the
    // list and the second ends the program, with status 0.
    hub.SendKey(PtyKey::Enter);
    ASSERT_TRUE(hub.WaitForText("answered: node 5", Timeout, 7)) << DescribeScreen(hub);
    hub.SendKey(PtyKey::Escape);
    ASSERT_TRUE(hub.WaitForText("node 5", Timeout, 5)) << DescribeScreen(hub);
    hub.SendKey(PtyKey::Escape);
    ExitResult end = hub.WaitForExit(Timeout);
    ASSERT_TRUE(end.Exited) << DescribeScreen(hub);
    EXPECT_EQ(end.Code, 0);
}

// Nothing follows the call, so a fatal failure inside it needs no check here.
TEST_F(HubLoop, AssignedOnTheTerminalsScreen) { AssignOnScreen({}); }

TEST_F(HubLoop, AssignedOnAnAnsiBbsScreen) { AssignOnScreen({"--ansi-bbs"}); }

}  // namespace
