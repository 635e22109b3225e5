#include "console/posix/signal_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr int MostSignal = 65;
volatile sig_atomic_t arrived[MostSignal] = {};
int wakePipe[2] = {-1, -1};

// What a fatal signal restores, set up while nothing goes wrong.
char restoreText[256];
size_t restoreLength = 0;
int restoreFd = -1;
termios restoreModes;
bool haveRestoreModes = false;
int restoreModesFd = -1;
void (*restoreBefore)() = nullptr;

constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGTRAP};

void Wake() {
    int saved = errno;
    char byte = 0;
    if (wakePipe[1] >= 0 && write(wakePipe[1], &byte, 1) < 0) {
        // The pipe is full: the loop is woken already.
    }
    errno = saved;
}

void OnSignal(int signal) {
    if (signal > 0 && signal < MostSignal) arrived[signal] = 1;
    Wake();
}

void OnFatalSignal(int signal) {
    if (restoreBefore != nullptr) restoreBefore();
    if (restoreFd >= 0 && restoreLength > 0) {
        ssize_t n = send(restoreFd, restoreText, restoreLength, MSG_DONTWAIT | MSG_NOSIGNAL);
        // Not a socket: written only if there is room now, so that a full
        // pipe cannot hold the process here.
        pollfd room{restoreFd, POLLOUT, 0};
        if (n < 0 && errno == ENOTSOCK && poll(&room, 1, 0) == 1 && (room.revents & POLLOUT) &&
            write(restoreFd, restoreText, restoreLength) < 0) {
            // Nothing more can be done for the screen.
        }
    }
    if (haveRestoreModes) tcsetattr(restoreModesFd, TCSANOW, &restoreModes);
    raise(signal);  // the disposition is the default again (SA_RESETHAND)
}

void Catch(int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallSignalPipe(std::initializer_list<int> caught) {
    if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
    Catch(SIGPIPE, SIG_IGN, 0);
    for (int signal : caught) Catch(signal, OnSignal, SA_RESTART);
    for (int signal : FatalSignals) Catch(signal, OnFatalSignal, SA_RESETHAND | SA_NODEFER);
}

int SignalWakeFd() { return wakePipe[0]; }

void DrainSignalWake() {
    char bytes[64];
    while (wakePipe[0] >= 0 && read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

bool TakeSignal(int signal) {
    if (signal <= 0 || signal >= MostSignal || !arrived[signal]) return false;
    arrived[signal] = 0;
    return true;
}

void PrepareFatalRestore(int fd, const char* text, size_t length, const termios* modes, int modesFd,
                         void (*before)()) {
    restoreLength = 0;  // nothing half-copied is ever sent
    restoreFd = fd;
    restoreBefore = before;
    haveRestoreModes = false;
    if (modes != nullptr) {
        restoreModes = *modes;
        restoreModesFd = modesFd;
        haveRestoreModes = true;
    }
    size_t n = length < sizeof restoreText ? length : sizeof restoreText - 1;
    std::memcpy(restoreText, text, n);
    restoreLength = n;
}
