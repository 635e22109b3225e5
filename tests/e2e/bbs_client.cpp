/*
 * Runs a door program as a child process, on a socketpair or on two pipes, and plays the caller's
 * terminal at the other end. Start must come first; after it, output is read only while one of the
 * waiting or sending methods calls Pump, which hands the bytes to Feed. Feed takes the telnet
 * commands out, gives the rest to the screen model and sends the model's replies back over the
 * same link. The screen methods read that model and so show the state as of the last Pump. A
 * descriptor of -1 marks a closed link, and ended_ with result_ holds the door's end once Reap has
 * collected it.
 */
#include "bbs_client.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "console/cp437.h"
#include "vornapp_session.h"

extern char** environ;

namespace {

// A steady clock, so that setting the system time moves neither a deadline nor the throttle.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Byte 0 comes out as a space, so a cell holding zero reads as blank in the screen's text.
std::string BbsGlyph(uint8_t byte) {
    std::string text;
    AppendUtf8(text, byte == 0 ? U' ' : Cp437ToUnicode(byte));
    return text;
}

// Eleven lines in a fixed order, each ended by CR LF: the minutes are the ninth and the emulation
// the tenth. DoorDropFile(2, 5) begins "2", "5", "38400".
std::string DoorDropFile(int comm, int handle, const std::string& record, long minutes, int emulation) {
    std::string text;
    for (const std::string& line :
         {std::to_string(comm), std::to_string(handle), std::string("38400"), std::string("Synchronet 3.20"), record,
          std::string("Alex Sampleton"), std::string("Alex"), std::string("50"), std::to_string(minutes),
          std::to_string(emulation), std::string("1")})
        text += line + "\r\n";
    return text;
}

// A door still running is killed, then waited for without a time limit so that it does not stay
// behind as a zombie.
BbsClient::~BbsClient() {
    if (pid_ > 0 && !ended_) {
        kill(pid_, SIGKILL);
        Reap(true);
    }
    for (int fd : {readFd_, writeFd_, errFd_})
        if (fd >= 0) close(fd);
    if (writeFd_ == readFd_) writeFd_ = -1;
}

// True means the child was forked, not that the door runs: a failed chdir or execve shows later,
// as exit code 126 or 127 from WaitForExit.
bool BbsClient::Start(const BbsOptions& options) {
    options_ = options;
    // A CTerm wraps at once, shows the bytes below 32 as glyphs and homes
    // the cursor on ED 2; a VT does none of that.
    ModelReset(term_, options.VtWrap ? WrapRule::AtNextChar : WrapRule::AtOnce, ' ', 0x07);
    term_.ClearHomes = !options.VtWrap;
    term_.ControlGlyphs = !options.VtWrap;
    term_.ScrollUpCommand = options.Cterm;
    term_.Cterm = options.Cterm;
    term_.WindowRows = options.Rows;
    term_.StatusType = options.Cterm ? options.StatusType : 0;
    term_.AnswersPosition = options.AnswersPosition;
    columns_ = options.Columns;
    if (!options.DropFile.empty()) {
        std::string path = options.Directory + "/DOOR32.SYS";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) {
            error_ = "cannot write " + path;
            return false;
        }
        std::fwrite(options.DropFile.data(), 1, options.DropFile.size(), f);
        std::fclose(f);
    }
    std::vector<std::string> args = options.Args;
    // The defaults apply only when no arguments are given: a test with its own Args on pipes has
    // to pass --stdio itself.
    if (args.empty()) {
        args = {"--door32", "DOOR32.SYS"};
        if (options.Link == BbsLink::Pipes) args.push_back("--stdio");
    }
    std::string program = options.Program.empty() ? VornappPath() : options.Program;
    std::vector<std::string> argvText = {program};
    argvText.insert(argvText.end(), args.begin(), args.end());
    // The pointers go into the strings of argvText, so that vector must be complete by now:
    // growing it could move the strings and leave the pointers dangling. The same holds for
    // envText and envp below.
    std::vector<char*> argv;
    for (auto& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The BBS's environment says nothing about the caller: TERM is that of
    // the sysop's console, to show it is not looked at.
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string_view entry(*e);
        std::string_view name = entry.substr(0, entry.find('='));
        // An inherited entry whose name is set below is left out, so that the door does not find
        // the parent's value ahead of the new one.
        bool replaced = name == "TERM" || name == "LC_ALL";
        for (const auto& [n, v] : options.Env) replaced = replaced || name == n;
        if (!replaced) envText.emplace_back(entry);
    }
    envText.emplace_back("TERM=xterm-256color");
    envText.emplace_back("LC_ALL=C.UTF-8");
    for (const auto& [n, v] : options.Env) envText.push_back(n + "=" + v);
    std::vector<char*> envp;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);

    int link[2] = {-1, -1}, input[2] = {-1, -1}, output[2] = {-1, -1}, err[2];
    // Close-on-exec on every end keeps stray copies out of the door. A copy of the far end held
    // there would stop the end of file from ever arriving.
    if (pipe2(err, O_CLOEXEC) != 0) return false;
    if (options.Link == BbsLink::Socket) {
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, link) != 0) return false;
        // One descriptor serves both directions here; the closing code tells a socket link from
        // pipes by the two being equal.
        readFd_ = writeFd_ = link[0];
    } else {
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) return false;
        readFd_ = output[0];
        writeFd_ = input[1];
    }
    errFd_ = err[0];
    const char* dir = options.Directory.empty() ? nullptr : options.Directory.c_str();
    pid_ = fork();
    if (pid_ < 0) {
        error_ = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    if (pid_ == 0) {
        // In a session of its own the door has no controlling terminal, so a Ctrl-C at the test
        // runner's terminal does not reach it.
        setsid();
        // Every descriptor moved out of the way first, so that placing one
        // never overwrites another that is still to be placed.
        auto high = [](int fd) { return fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 200); };
        // The copies get numbers from 200 up and close at execve, while the targets of dup2 stay
        // open in the door. Ends the chosen link does not use remain -1.
        int devnull = high(open("/dev/null", O_RDWR | O_CLOEXEC));
        int errHigh = high(err[1]);
        int linkHigh = high(link[1]), inHigh = high(input[0]), outHigh = high(output[1]);
        if (options.Link == BbsLink::Socket) {
            // On a socket link, standard input and output lead nowhere, so only what the door
            // writes to its socket reaches the caller's screen.
            dup2(devnull, 0);
            dup2(devnull, 1);
            if (options.SocketFd >= 0) dup2(linkHigh, options.SocketFd);  // without close-on-exec
        } else {
            dup2(inHigh, 0);
            dup2(outHigh, 1);
        }
        dup2(errHigh, 2);
        // Ignored signals and the blocked mask both survive execve. Without this reset the test
        // runner's own settings would decide how the door reacts to a signal.
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGCHLD}) signal(s, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // _exit, not exit: the child must not run the test process's exit handlers or flush its
        // copied stdio buffers.
        if (dir != nullptr && chdir(dir) != 0) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // The parent gives up the door's ends. While it held one, reading would never report the end
    // of the link after the door had gone.
    close(err[1]);
    if (options.Link == BbsLink::Socket) {
        close(link[1]);
    } else {
        close(input[0]);
        close(output[1]);
    }
    // ReadStderr reads until nothing is left, which would hang on a blocking descriptor while the
    // door runs. On a socket link the flag covers writing too, as both directions are one
    // descriptor.
    fcntl(readFd_, F_SETFL, fcntl(readFd_, F_GETFL) | O_NONBLOCK);
    fcntl(errFd_, F_SETFL, fcntl(errFd_, F_GETFL) | O_NONBLOCK);
    return true;
}

void BbsClient::WriteAll(std::string_view bytes) {
    while (!bytes.empty() && writeFd_ >= 0) {
        ssize_t n = options_.Link == BbsLink::Socket ? send(writeFd_, bytes.data(), bytes.size(), MSG_NOSIGNAL)
                                                     : write(writeFd_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
        } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            // The link is full, so the door's output is read before the next try: a door stuck
            // writing would not get round to reading, and both sides would wait for ever. Pump may
            // find the link closed, which is why the loop tests writeFd_ each time.
            Pump(10);
        } else {
            return;  // the door has gone
        }
    }
}

void BbsClient::Send(std::string_view bytes) {
    // Telnet is on by default but means nothing on pipes, where the bytes go out as they are.
    if (options_.Link != BbsLink::Socket || !options_.Telnet) return WriteAll(bytes);
    std::string wire;
    for (char c : bytes) {
        wire += c;
        if (static_cast<uint8_t>(c) == 255) wire += c;
    }
    WriteAll(wire);
}

void BbsClient::SendRaw(std::string_view bytes) { WriteAll(bytes); }

// Called from Pump and Reap, so that a talkative door does not block on a full error pipe and its
// last words are kept.
void BbsClient::ReadStderr() {
    char buffer[1024];
    ssize_t n;
    while (errFd_ >= 0 && (n = read(errFd_, buffer, sizeof buffer)) > 0) stderr_.append(buffer, static_cast<size_t>(n));
}

// Does at most one read from the link and returns the raw byte count, telnet commands included. 0
// can mean silence, a throttled line or a closed link; callers tell the last by readFd_ being
// negative.
size_t BbsClient::Pump(int timeoutMs) {
    ReadStderr();
    if (readFd_ < 0) return 0;
    char buffer[8192];
    size_t want = sizeof buffer;
    if (options_.BytesPerSecond > 0) {
        // What the line has carried by now, less what was taken already.
        int64_t now = NowMs();
        if (throttleStartMs_ < 0) throttleStartMs_ = now;
        // At 960 bytes a second, 100 ms have carried 96 bytes. With 50 taken already, this read
        // may take 46; with 96 taken, the 97th is due at 101 ms, so the wait is 1 ms.
        auto carried = static_cast<uint64_t>((now - throttleStartMs_) * options_.BytesPerSecond / 1000);
        if (carried <= throttled_) {
            int64_t nextMs = static_cast<int64_t>((throttled_ + 1) * 1000 / options_.BytesPerSecond) -
                             (now - throttleStartMs_);
            // At least 1 ms, as the division rounds down and could give 0, but no longer than the
            // caller allows.
            int sleepMs = static_cast<int>(std::min<int64_t>(std::max<int64_t>(nextMs, 1), timeoutMs));
            if (timeoutMs <= 0) return 0;
            pollfd none{-1, 0, 0};
            poll(&none, 0, sleepMs);
            return 0;
        }
        // Reading no more than the line has carried leaves the rest in the link, where it holds
        // the door back as a slow line would. mostQueued_ is measured before the read, so it
        // counts the bytes about to be taken.
        want = std::min<size_t>(want, carried - throttled_);
        int queued = 0;
        if (ioctl(readFd_, FIONREAD, &queued) == 0) mostQueued_ = std::max(mostQueued_, queued);
    }
    pollfd p{readFd_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) {
        // An idle line does not save up capacity for later.
        if (options_.BytesPerSecond > 0) {
            // Otherwise ten idle seconds at 960 bytes a second would let the next 9600 bytes
            // through unthrottled.
            throttleStartMs_ = NowMs();
            throttled_ = 0;
        }
        return 0;
    }
    ssize_t n = read(readFd_, buffer, want);
    if (n > 0 && options_.BytesPerSecond > 0) throttled_ += static_cast<uint64_t>(n);
    if (n <= 0) {
        // EAGAIN and EINTR are passing states and leave the link open; end of file or another
        // error closes both directions.
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            // The door closed its end (it ended): nothing more will come.
            if (writeFd_ != readFd_ && writeFd_ >= 0) {
                close(writeFd_);
                writeFd_ = -1;
            }
            close(readFd_);
            if (writeFd_ == readFd_) writeFd_ = -1;
            readFd_ = -1;
        }
        return 0;
    }
    Feed(buffer, static_cast<size_t>(n));
    ReadStderr();
    return static_cast<size_t>(n);
}

// The predicate is tested before any reading, so a condition that already holds succeeds even with
// a timeout of 0.
bool BbsClient::WaitUntil(const std::function<bool()>& pred, int timeoutMs) {
    int64_t end = NowMs() + timeoutMs;
    for (;;) {
        if (pred()) return true;
        int64_t left = end - NowMs();
        if (left <= 0) return false;
        if (readFd_ < 0) {
            // Nothing more can arrive; the end may still be waited for.
            if (!Running()) return pred();
            usleep(10000);
            continue;
        }
        // Short slices, so that a predicate about something other than output is tested again
        // while the link is silent.
        Pump(static_cast<int>(left < 50 ? left : 50));
    }
}

// Row 0 searches the whole screen. Rows are joined by newlines there, so a text that wraps from
// one row to the next is not found.
bool BbsClient::WaitForText(std::string_view text, int timeoutMs, int row) {
    return WaitUntil(
        [&] {
            if (row > 0) return RowText(row).find(text) != std::string::npos;
            return ScreenContains(text);
        },
        timeoutMs);
}

bool BbsClient::WaitForLinkTaken(int timeoutMs) {
    return WaitUntil(
        [&] {
            if (writeFd_ < 0) return false;
            // A socket counts what it sent that the other side has not read;
            // a pipe what it holds.
            int left = 0;
            unsigned long request = options_.Link == BbsLink::Socket ? TIOCOUTQ : FIONREAD;
            return ioctl(writeFd_, request, &left) == 0 && left == 0;
        },
        timeoutMs);
}

// A link that has closed counts as settled at once, since nothing can break the silence.
bool BbsClient::WaitForSettle(int quietMs, int timeoutMs) {
    int64_t end = NowMs() + timeoutMs;
    int64_t lastOutput = NowMs();
    while (NowMs() < end) {
        if (Pump(10) > 0) lastOutput = NowMs();
        if (NowMs() - lastOutput >= quietMs) return true;
        if (readFd_ < 0) return true;
    }
    return false;
}

std::string BbsClient::RowText(int row) const { return Text(1, row, 80); }

// Stops at column 80 however long the request. One cell may give several UTF-8 bytes, so an offset
// in the result is not a column.
std::string BbsClient::Text(int column, int row, int length) const {
    std::string text;
    for (int c = column; c < column + length && c <= 80; ++c) text += BbsGlyph(CellAt(c, row).Byte);
    return text;
}

std::string BbsClient::ScreenText() const {
    std::string text;
    for (int r = 1; r <= 25; ++r) {
        if (r > 1) text += '\n';
        text += RowText(r);
    }
    return text;
}

bool BbsClient::ScreenContains(std::string_view text) const { return ScreenText().find(text) != std::string::npos; }

// Column and row count from 1 and are not checked. The attribute's low four bits are the
// foreground and the next three the background, with the top bit dropped: 0x1F gives 15 on 1.
BbsCell BbsClient::CellAt(int column, int row) const {
    const Cell& cell = term_.Cells[row - 1][column - 1];
    return {cell.Char, cell.Attr & 0x0F, (cell.Attr >> 4) & 0x07};
}

// Always 80 by 25, whatever size the window reports. Cells go row by row: column 30 of row 11 is
// at index 10 * 80 + 29 = 829.
ScreenSnapshot BbsClient::Snapshot() const {
    ScreenSnapshot s;
    s.Columns = 80;
    s.Rows = 25;
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            BbsCell cell = CellAt(c, r);
            s.Cells.push_back({BbsGlyph(cell.Byte), cell.Foreground, cell.Background});
        }
    s.Text = ScreenText();
    return s;
}

// telnet_ and telnetVerb_ outlast the call, so a command split between two reads is still
// understood. On a telnet link the bytes 65 255 255 66 give the data 65 255 66, while 255 253 31
// adds no data and calls Negotiate(253, 31).
void BbsClient::Feed(const char* bytes, size_t length) {
    bytesReceived_ += length;
    wire_.append(bytes, length);
    std::string data;
    for (size_t i = 0; i < length; ++i) {
        auto byte = static_cast<uint8_t>(bytes[i]);
        if (options_.Link != BbsLink::Socket || !options_.Telnet) {
            data += static_cast<char>(byte);
            continue;
        }
        switch (telnet_) {
        case TelnetPhase::Data:
            if (byte == 255)
                telnet_ = TelnetPhase::Iac;
            else
                data += static_cast<char>(byte);
            break;
        case TelnetPhase::Iac:
            telnet_ = TelnetPhase::Data;
            if (byte == 255) {
                data += static_cast<char>(byte);
            } else if (byte >= 251 && byte <= 254) {
                telnetVerb_ = byte;  // WILL WONT DO DONT, and the option next
                telnet_ = TelnetPhase::Option;
            } else {
                ++telnetFaults_;  // the door sends no other telnet command
            }
            break;
        case TelnetPhase::Option:
            telnet_ = TelnetPhase::Data;
            Negotiate(telnetVerb_, byte);
            break;
        default:
            telnet_ = TelnetPhase::Data;
            break;
        }
    }
    output_ += data;
    // Kept from before the model runs, because the data may hold the sequence that changes it.
    int statusType = term_.StatusType;
    ModelFeed(term_, data);
    // A status line shown or hidden changes the size, and SyncTERM says so.
    if (term_.StatusType != statusType && nawsOn_) SendWindowSize();
    // The problems are the writer's unit tests' business; here only what
    // shows counts.
    term_.Problems.clear();
    if (!term_.Replies.empty()) {
        std::string replies;
        // Emptied before sending: SendRaw may pump a full link and so enter Feed again, which
        // would send replies still lying here a second time.
        replies.swap(term_.Replies);
        SendRaw(replies);
    }
}

// The door asks only for the window size; anything else it asks is a fault.
void BbsClient::Negotiate(uint8_t verb, uint8_t option) {
    constexpr uint8_t Do = 253, Will = 251, Wont = 252, Naws = 31;
    if (verb != Do || option != Naws) {
        ++telnetFaults_;
        return;
    }
    // A refusal leaves nawsOn_ false, so later changes of size are not reported either.
    if (!options_.Naws) {
        SendRaw(std::string{static_cast<char>(255), static_cast<char>(Wont), static_cast<char>(Naws)});
        return;
    }
    SendRaw(std::string{static_cast<char>(255), static_cast<char>(Will), static_cast<char>(Naws)});
    nawsOn_ = true;
    // The first size follows the agreement at once; without it the door would learn the size only
    // at the next change.
    SendWindowSize();
}

// Each value goes as two bytes, high byte first, and a byte of 255 is doubled so that it is not
// taken for a command. For 80 columns and 25 usable rows the wire carries 255 250 31 0 80 0 25 255
// 240.
void BbsClient::SendWindowSize() {
    std::string sb = {static_cast<char>(255), static_cast<char>(250), 31};
    // The rows the program can use, as SyncTERM reports them.
    for (int value : {columns_, ModelRows(term_)}) {
        for (auto byte : {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 255)}) {
            sb += static_cast<char>(byte);
            if (byte == 255) sb += static_cast<char>(byte);
        }
    }
    sb += {static_cast<char>(255), static_cast<char>(240)};
    SendRaw(sb);
}

void BbsClient::Resize(int columns, int rows) {
    columns_ = columns;
    term_.WindowRows = rows;
    // A cursor below the new last row is pulled up to it, but never above row 1.
    if (term_.Row > ModelRows(term_)) term_.Row = ModelRows(term_) < 1 ? 1 : ModelRows(term_);
    if (nawsOn_) SendWindowSize();
}

// The door gets no signal, only the end of its link. The error pipe stays open, so what it says on
// hanging up can still be read.
void BbsClient::CloseLink() {
    if (readFd_ >= 0) close(readFd_);
    if (writeFd_ >= 0 && writeFd_ != readFd_) close(writeFd_);
    readFd_ = writeFd_ = -1;
}

// waitpid hands out a child's status only once, so it is stored and ended_ answers later calls.
// False from a call that does not block means the door has not ended yet.
bool BbsClient::Reap(bool block) {
    if (ended_) return true;
    int status = 0;
    pid_t r = waitpid(pid_, &status, block ? 0 : WNOHANG);
    if (r != pid_) return false;
    ended_ = true;
    if (WIFEXITED(status)) {
        result_.Exited = true;
        result_.Code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result_.Signalled = true;
        result_.Signal = WTERMSIG(status);
    }
    ReadStderr();
    return true;
}

// Asking also reaps: a door found to have ended has its result stored for WaitForExit.
bool BbsClient::Running() { return pid_ > 0 && !Reap(false); }

// Keeps reading while it waits, since a door blocked on a full link could never end. After the
// end, the draining gets at least five seconds even if the timeout is nearly used up.
ExitResult BbsClient::WaitForExit(int timeoutMs) {
    int64_t end = NowMs() + timeoutMs;
    while (!Reap(false)) {
        if (NowMs() >= end) {
            // Only TimedOut is set and the door is left running, so a later call can still collect
            // its real end.
            ExitResult timedOut;
            timedOut.TimedOut = true;
            return timedOut;
        }
        if (readFd_ >= 0)
            Pump(10);
        else
            usleep(5000);
    }
    // Everything the door wrote is in the link before its end closes: read
    // up to the end (on a throttled link, as fast as the line carries it).
    int64_t drainEnd = std::max(end, NowMs() + 5000);
    while (readFd_ >= 0 && NowMs() < drainEnd) Pump(10);
    ReadStderr();
    return result_;
}
