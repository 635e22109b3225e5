// Bringing the link up and ending it: raw mode on the user's own terminal,
// the signals, the CTerm question, and at every end the terminal's own
// rendition and palette back and the modes restored.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/ansi/ansi_link_parts.h"
#include "console/ansi/ansi_writer.h"
#include "console/console.h"

AnsiLinkSettings LinkSettings;
bool LinkUp = false;
bool LinkIsCterm = false;

namespace {

// How long a terminal may take to say what it is; a terminal that says
// nothing in that time is taken for one without CTerm's palette and music.
constexpr int64_t CtermAnswerUs = 500000;
// How long the end waits for the last screen to get out to the caller.
constexpr int64_t FinalFlushUs = 5000000;

volatile sig_atomic_t breakArrived = 0;
volatile sig_atomic_t terminateSignal = 0;
int wakePipe[2] = {-1, -1};

termios savedModes;
bool haveSavedModes = false;
bool ending = false;
int endingStatus = 0;

char restoreText[128];
size_t restoreLength = 0;

constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGTRAP};

void Wake() {
    int saved = errno;
    char byte = 0;
    if (wakePipe[1] >= 0 && write(wakePipe[1], &byte, 1) < 0) {
        // Full: the loop is woken already.
    }
    errno = saved;
}

void OnSignal(int signal) {
    if (signal == SIGINT)
        breakArrived = 1;
    else
        terminateSignal = signal;
    Wake();
}

void OnFatalSignal(int signal) {
    int fd = LinkSettings.OutputFd;
    if (restoreLength > 0) {
        ssize_t n = send(fd, restoreText, restoreLength, MSG_DONTWAIT | MSG_NOSIGNAL);
        // Not a socket: written only if there is room now, so that a full
        // pipe cannot hold the process here.
        pollfd room{fd, POLLOUT, 0};
        if (n < 0 && errno == ENOTSOCK && poll(&room, 1, 0) == 1 && (room.revents & POLLOUT) &&
            write(fd, restoreText, restoreLength) < 0) {
            // Nothing more can be done for the screen.
        }
    }
    if (haveSavedModes) tcsetattr(LinkSettings.InputFd, TCSANOW, &savedModes);
    raise(signal);  // the disposition is the default again (SA_RESETHAND)
}

void Catch(int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signal, &action, nullptr);
}

void RawMode() {
    int fd = LinkSettings.InputFd;
    if (tcgetattr(fd, &savedModes) != 0) {
        std::fprintf(stderr, "vornapp: cannot use the terminal: %s\n", std::strerror(errno));
        std::exit(1);
    }
    haveSavedModes = true;
    termios raw = savedModes;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSADRAIN, &raw);
}

[[noreturn]] void EndOnSignal(int signal) { EndLink(128 + signal); }

void LinkStart() {
    InstallLinkSignals();
    if (LinkSettings.LocalTerminal) RawMode();
    StartLinkOutput();
    StartLinkInput();
    LinkUp = true;
    LinkIsCterm = false;
    DetectCterm(CtermAnswerUs);
    PrepareLinkEmergencyRestore();
    StartLinkLimits();
}

void LinkPresent() { LinkPresentFrame(false); }

[[noreturn]] void LinkExit(int status) { EndLink(status); }

}  // namespace

void ConfigureAnsiLink(const AnsiLinkSettings& settings) { LinkSettings = settings; }

void InstallLinkSignals() {
    if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
    // A caller who hangs up must not kill the door on its next write.
    Catch(SIGPIPE, SIG_IGN, 0);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) Catch(signal, OnSignal, SA_RESTART);
    for (int signal : FatalSignals) Catch(signal, OnFatalSignal, SA_RESETHAND | SA_NODEFER);
}

void PrepareLinkEmergencyRestore() {
    std::string text = LinkResetText();
    text += AnsiCursorShow;
    text += "\r\n";
    restoreLength = text.size() < sizeof restoreText ? text.size() : 0;
    std::memcpy(restoreText, text.data(), restoreLength);
}

int LinkWakeFd() { return wakePipe[0]; }

void DrainLinkWake() {
    char bytes[64];
    while (wakePipe[0] >= 0 && read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

bool ActOnLinkSignals() {
    if (terminateSignal != 0) EndOnSignal(terminateSignal);
    if (breakArrived) {
        breakArrived = 0;
        SignalBreak();
        return true;
    }
    return false;
}

void RestoreLinkModes() {
    if (haveSavedModes) tcsetattr(LinkSettings.InputFd, TCSADRAIN, &savedModes);
    haveSavedModes = false;
}

void LinkCarrierLost() {
    // Ended already: the caller left after the last screen; the status says
    // how the program ended, not how the link did.
    int status = ending ? endingStatus : CarrierLostStatus;
    LinkUp = false;
    RestoreLinkModes();
    std::exit(status);
}

void EndLink(int status) {
    if (LinkUp && !ending) {
        ending = true;
        endingStatus = status;
        LinkFlushMusic();
        LinkPresentFrame(true);
        LinkSend(LinkResetText());
        LinkSend(AnsiCursorShow);
        LinkFlushUntil(LinkNowUs() + FinalFlushUs);
    }
    LinkUp = false;
    RestoreLinkModes();
    std::exit(status);
}

const ConsoleBackend AnsiLinkBackend = {
    LinkStart, LinkPresent, LinkNowUs, AnsiLinkWait, LinkTone, LinkExit,
};
