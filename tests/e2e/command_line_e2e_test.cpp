// The command line and the standard streams, as a user, a script or a
// packager meets them: each run here has a pseudo-terminal as its controlling
// terminal, and standard input and output are the terminal, a pipe, a file
// or /dev/null as the case says. What each stream got, the status and the
// terminal's modes afterwards are compared.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "vornapp_session.h"

namespace {

// Where a standard stream of the program leads. For standard input only Terminal is told apart,
// and the other three values all give it /dev/null, so Pipe and File have a meaning of their own
// only for standard output.
enum class Stream { Terminal, Pipe, File, DevNull };

// What one run left behind. A default-made value already reads as a failed run: the status stays
// -1 until a normal exit is seen, so a pseudo-terminal that cannot be opened, a timeout and an end
// by signal all fail a case that expects 0, 1 or 2.
struct StreamsRun {
    int Status = -1;         // exit status, or -1 when it did not exit by itself
    std::string Out;         // what reached standard output
    std::string Err;         // what reached standard error
    std::string OnTerminal;  // what reached the terminal, whichever stream wrote it
    // The slave side's modes before the fork and after the program has ended, for SameModes to
    // compare.
    termios Before{}, After{};
};

// Appends until read gives 0 or an error. On a non-blocking descriptor that means what is there
// now; on a blocking pipe the same loop runs until the last writer has closed. RunWithStreams uses
// it both ways.
void ReadAvailable(int fd, std::string& into) {
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return;
        into.append(buffer, static_cast<size_t>(n));
    }
}

// Compares the fields one by one, since a memcmp of the whole struct would also compare padding
// and members that are not modes. The control characters count too, so a changed VMIN or VTIME is
// seen even when the flags are equal.
bool SameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Runs vornapp once in a fresh directory and gathers what each stream got. The parent keeps its
// own slave descriptor open throughout, because the modes are read through it after the program
// has gone.
StreamsRun RunWithStreams(const std::vector<std::string>& args, Stream in, Stream out) {
    StreamsRun run;
    int master = -1, slave = -1;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return run;
    tcgetattr(slave, &run.Before);
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return run;
    std::string directory = MakeTempDirectory();
    std::string outFile = directory + "/out.txt";

    // The pointers in argv lead into these strings, so the list must be complete before the first
    // pointer is taken: a later insertion could move the strings and leave argv dangling.
    std::vector<std::string> argvText{VornappPath()};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argvText) argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_t pid = fork();
    if (pid == 0) {
        // A process can take a controlling terminal only as the leader of a session that has none,
        // so setsid has to come before TIOCSCTTY.
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        int devNull = open("/dev/null", O_RDWR);
        int inFd = in == Stream::Terminal ? slave : devNull;
        int outFd = slave;
        if (out == Stream::Pipe) outFd = outPipe[1];
        if (out == Stream::DevNull) outFd = devNull;
        if (out == Stream::File) outFd = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(inFd, 0);
        dup2(outFd, 1);
        // Standard error goes to its own pipe in every run, even when output is the terminal.
        // Messages therefore show up in Err and do not mix with OnTerminal.
        dup2(errPipe[1], 2);
        // The child leaves by _exit, which skips the exit handlers and stdio buffers it has copied
        // from the test process. 126 and 127 then appear as the run's status and match no case.
        if (chdir(directory.c_str()) != 0) _exit(126);
        setenv("TERM", "xterm-256color", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent's copies of the write ends must go, or the blocking reads at the end would wait
    // for a writer that is the parent itself.
    close(outPipe[1]);
    close(errPipe[1]);
    for (int fd : {master, outPipe[0], errPipe[0]}) fcntl(fd, F_SETFL, O_NONBLOCK);

    // Output is drained while the program runs, since a full pipe or terminal buffer would block
    // it and look like a hang. The 20 ms poll also bounds how long an exit goes unnoticed when
    // nothing is written.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int waitStatus = 0;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        pollfd fds[3] = {{master, POLLIN, 0}, {outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
        poll(fds, 3, 20);
        ReadAvailable(master, run.OnTerminal);
        ReadAvailable(outPipe[0], run.Out);
        ReadAvailable(errPipe[0], run.Err);
        // The reads come before this check, so bytes written between the last read and the exit
        // are still waiting when the loop ends; the reads after the loop fetch them.
        ended = waitpid(pid, &waitStatus, WNOHANG) == pid;
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &waitStatus, 0);
    } else if (WIFEXITED(waitStatus)) {
        run.Status = WEXITSTATUS(waitStatus);
    }
    // Everything the program wrote: the pipes to their end (every writer
    // has gone), the terminal up to what it holds.
    ReadPtyToEnd(master, slave, 5000, [&](const char* bytes, size_t length) { run.OnTerminal.append(bytes, length); });
    // Clearing O_NONBLOCK makes ReadAvailable go on to the end of each pipe instead of stopping at
    // the first empty moment.
    for (int fd : {outPipe[0], errPipe[0]}) fcntl(fd, F_SETFL, 0);
    ReadAvailable(outPipe[0], run.Out);
    ReadAvailable(errPipe[0], run.Err);
    // With output on the terminal its pipe stays empty, and the terminal's text stands in for it.
    // A case that expects no output then also demands a silent terminal.
    if (out == Stream::Terminal) run.Out = run.OnTerminal;
    if (out == Stream::File) {
        std::ifstream file(outFile, std::ios::binary);
        run.Out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    tcgetattr(slave, &run.After);
    for (int fd : {master, slave, outPipe[0], errPipe[0]}) close(fd);
    return run;
}

// One command line with its streams and the exact status and standard error expected. Standard
// output is compared only by its beginning, so the help cases need not repeat the whole usage
// text.
struct Case {
    const char* Name;
    std::vector<std::string> Args;
    Stream In, Out;
    int Status;
    const char* OutStarts;  // nullptr: standard output gets nothing
    const char* Err;        // standard error exactly
};

// A failing case is named in gtest's output by its name, not its bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << '"' << c.Name << '"'; }

// Shared by the four cases that give no arguments and have one stream off the terminal; either
// stream alone is enough for status 1.
const char* const NeedsTerminal = "vornapp: needs a terminal on standard input and output\n";

// The version expected in a file ends in "\n", but the one on the terminal stops before it,
// because a terminal's output processing normally turns "\n" into "\r\n". VORNAPP_VERSION has to
// be a string literal, as it is joined to its neighbours.
const Case Cases[] = {
    {"help on the terminal", {"--help"}, Stream::Terminal, Stream::Terminal, 0, "Usage: vornapp", ""},
    {"help into a pipe", {"--help"}, Stream::DevNull, Stream::Pipe, 0, "Usage: vornapp", ""},
    {"short help", {"-h"}, Stream::Terminal, Stream::Pipe, 0, "Usage: vornapp", ""},
    {"version into a file", {"--version"}, Stream::DevNull, Stream::File, 0, "vornapp " VORNAPP_VERSION "\n", ""},
    {"version on the terminal", {"--version"}, Stream::Terminal, Stream::Terminal, 0, "vornapp " VORNAPP_VERSION, ""},
    {"unknown option", {"--bogus"}, Stream::Terminal, Stream::Terminal, 2, nullptr,
     "vornapp: unknown option '--bogus'\nTry 'vornapp --help'.\n"},
    {"stray argument", {"x"}, Stream::Terminal, Stream::Terminal, 2, nullptr,
     "vornapp: unknown option 'x'\nTry 'vornapp --help'.\n"},
    {"version with more", {"--version", "extra"}, Stream::Terminal, Stream::Terminal, 2, nullptr,
     "vornapp: unknown option 'extra'\nTry 'vornapp --help'.\n"},
    {"door option without its file", {"--door32"}, Stream::Terminal, Stream::Terminal, 2, nullptr,
     "vornapp: option '--door32' needs a value\nTry 'vornapp --help'.\n"},
    {"door option outside door mode", {"--stdio"}, Stream::Terminal, Stream::Terminal, 2, nullptr,
     "vornapp: option '--stdio' is for door mode (--dropfile FILE or --door32 FILE)\nTry 'vornapp --help'.\n"},
    {"log outside door mode", {"--log", "door.log"}, Stream::Terminal, Stream::Terminal, 2, nullptr,
     "vornapp: option '--log' is for door mode (--dropfile FILE or --door32 FILE)\nTry 'vornapp --help'.\n"},
    {"inbound outside door mode", {"--inbound", "in"}, Stream::Terminal, Stream::Terminal, 2, nullptr,
     "vornapp: option '--inbound' is for door mode (--dropfile FILE or --door32 FILE)\nTry 'vornapp --help'.\n"},
    {"outbound in door mode", {"--door32", "DOOR32.SYS", "--outbound", "out"}, Stream::Terminal, Stream::Terminal, 2,
     nullptr,
     "vornapp: option '--outbound' is for the applicant's own mailer, not a door: a door uses --inbound\n"
     "Try 'vornapp --help'.\n"},
    {"outbound without its folder", {"--outbound", ""}, Stream::Terminal, Stream::Terminal, 2, nullptr,
     "vornapp: option '--outbound' needs a folder\nTry 'vornapp --help'.\n"},
    {"queue without an outbound", {"--queue", "Alex.APP"}, Stream::Terminal, Stream::Terminal, 2, nullptr,
     "vornapp: option '--queue' queues in the outbound that --outbound DIR names: give it too\n"
     "Try 'vornapp --help'.\n"},
    {"two files to queue", {"--outbound", "out", "--queue", "A.APP", "--queue", "B.APP"}, Stream::Terminal,
     Stream::Terminal, 2, nullptr, "vornapp: one file to queue only: 'B.APP' is the second\nTry 'vornapp --help'.\n"},
    {"queue with a screen", {"--ansi-bbs", "--outbound", "out", "--queue", "A.APP"}, Stream::Terminal,
     Stream::Terminal, 2, nullptr,
     "vornapp: option '--queue' shows no screen: it goes without --ansi-bbs\nTry 'vornapp --help'.\n"},
    {"queue without its file", {"--outbound", "out", "--queue", ""}, Stream::Terminal, Stream::Terminal, 2, nullptr,
     "vornapp: option '--queue' needs a file name\nTry 'vornapp --help'.\n"},
    {"flag without netmail", {"--flag", "binkout.now"}, Stream::Terminal, Stream::Terminal, 2, nullptr,
     "vornapp: option '--flag' is touched after each netmail: give --outbound or --inbound too\n"
     "Try 'vornapp --help'.\n"},
    {"two drop files", {"--dropfile", "DOOR.SYS", "--door32", "DOOR32.SYS"}, Stream::Terminal, Stream::Terminal, 2,
     nullptr, "vornapp: one drop file only: '--door32' is the second\nTry 'vornapp --help'.\n"},
    {"version with help", {"--version", "--help"}, Stream::Terminal, Stream::Terminal, 2, nullptr,
     "vornapp: option '--version' stands alone, not with '--help'\nTry 'vornapp --help'.\n"},
    {"help after a door option", {"--stdio", "--help"}, Stream::Terminal, Stream::Terminal, 2, nullptr,
     "vornapp: option '--help' stands alone, not with '--stdio'\nTry 'vornapp --help'.\n"},
    {"idle minutes not a number", {"--door32", "DOOR32.SYS", "--idle-minutes", "5m"}, Stream::Terminal,
     Stream::Terminal, 2, nullptr,
     "vornapp: --idle-minutes takes a number of minutes from 1 to 1440, not '5m'\nTry 'vornapp --help'.\n"},
    {"input from /dev/null", {}, Stream::DevNull, Stream::Terminal, 1, nullptr, NeedsTerminal},
    {"output into a pipe", {}, Stream::Terminal, Stream::Pipe, 1, nullptr, NeedsTerminal},
    {"output into a file", {}, Stream::Terminal, Stream::File, 1, nullptr, NeedsTerminal},
    {"output into /dev/null", {}, Stream::Terminal, Stream::DevNull, 1, nullptr, NeedsTerminal},
};

class CommandLineRun : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineRun, GivesItsStatusAndStreamsAndLeavesTheTerminalAlone) {
    const Case& c = GetParam();
    StreamsRun run = RunWithStreams(c.Args, c.In, c.Out);
    EXPECT_EQ(run.Status, c.Status) << "stderr: " << run.Err;
    if (c.OutStarts == nullptr) {
        EXPECT_EQ(run.Out, "");
    } else {
        // Searching backwards from position 0 can match only at the start, so 0 means that the
        // output begins with the text.
        EXPECT_EQ(run.Out.rfind(c.OutStarts, 0), 0u) << run.Out;
    }
    EXPECT_EQ(run.Err, c.Err);
    // No screen codes and no terminal modes touched, whatever was printed.
    EXPECT_EQ(run.OnTerminal.find('\033'), std::string::npos) << run.OnTerminal;
    EXPECT_TRUE(SameModes(run.Before, run.After)) << "the terminal's modes changed";
    // Catches text written straight to the controlling terminal, past the redirected stream.
    if (c.Out != Stream::Terminal) {
        EXPECT_EQ(run.OnTerminal, "") << "nothing may reach the terminal";
    }
}

// gtest takes only letters, digits and underscores in a parameter's name, so "output into
// /dev/null" becomes "output_into__dev_null". Names must still differ after this, and two that
// differ only in punctuation would clash.
std::string CaseName(const ::testing::TestParamInfo<Case>& test) {
    std::string name;
    for (const char* p = test.param.Name; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineRun, ::testing::ValuesIn(Cases), CaseName);

// The usage text fits a plain 80-column terminal and names every option.
TEST(CommandLineHelp, NamesEveryOptionWithinEightyColumns) {
    StreamsRun run = RunWithStreams({"--help"}, Stream::DevNull, Stream::Pipe);
    ASSERT_EQ(run.Status, 0);
    for (const char* option : {"--ansi-bbs", "--dropfile FILE", "--door32 FILE", "--stdio", "--idle-minutes N",
                               "--log FILE", "--outbound DIR", "--inbound DIR", "--queue FILE.APP", "--flag FILE", "--help",
                               "--version", "Keys:", ".APP", "man vornapp"})
        EXPECT_NE(run.Out.find(option), std::string::npos) << option;
    // Walks the lines by byte offsets, and a line may hold 79 bytes at most. For "abcd\nxy" the
    // first end is 4 and start becomes 5; the last line has no newline, so its end is the size, 7,
    // and start becomes 8, which ends the loop.
    size_t start = 0;
    while (start < run.Out.size()) {
        size_t end = run.Out.find('\n', start);
        if (end == std::string::npos) end = run.Out.size();
        EXPECT_LT(end - start, 80u) << run.Out.substr(start, end - start);
        start = end + 1;
    }
}

}  // namespace
