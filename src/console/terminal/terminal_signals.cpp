// Signals. The handlers only note what arrived and wake the wait loop through
// a pipe; the loop acts on it. Fatal signals restore the terminal on the spot
// with text prepared in advance, then take their default course.
#include <fcntl.h>
#include <signal.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/backend.h"
#include "console/console.h"
#include "console/speaker/speaker.h"
#include "console/terminal/terminal.h"

namespace {

volatile sig_atomic_t breakArrived = 0;
volatile sig_atomic_t terminateSignal = 0;
volatile sig_atomic_t suspendArrived = 0;
volatile sig_atomic_t resizeArrived = 0;
volatile sig_atomic_t continueArrived = 0;

int wakePipe[2] = {-1, -1};

termios savedModes;
bool haveSavedModes = false;
char restoreText[256];
size_t restoreLength = 0;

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
    switch (signal) {
    case SIGINT:
        breakArrived = 1;
        break;
    case SIGTSTP:
        suspendArrived = 1;
        break;
    case SIGWINCH:
        resizeArrived = 1;
        break;
    case SIGCONT:
        continueArrived = 1;
        break;
    default:
        terminateSignal = signal;
        break;
    }
    Wake();
}

void OnFatalSignal(int signal) {
    SpeakerEmergencySilence();
    if (TerminalFd >= 0) {
        if (restoreLength > 0 && write(TerminalFd, restoreText, restoreLength) < 0) {
            // Nothing more can be done for the screen.
        }
        if (haveSavedModes) tcsetattr(TerminalFd, TCSANOW, &savedModes);
    }
    // The disposition is back to the default (SA_RESETHAND): die of it.
    raise(signal);
}

void Catch(int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signal, &action, nullptr);
}

// Appends a terminal capability without its padding marks ($<5>).
void AppendCapability(const char* capability) {
    if (capability == nullptr || capability == reinterpret_cast<const char*>(-1)) return;
    for (const char* p = capability; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end != nullptr) {
                p = end;
                continue;
            }
        }
        if (restoreLength + 1 < sizeof restoreText) restoreText[restoreLength++] = *p;
    }
}

// Back from a stop: whatever ran meanwhile may have changed the terminal's
// modes, palette and screen.
void ReenterTerminal() {
    reset_prog_mode();
    ForgetSentPalette();
    ApplyTerminalSize();
    TerminalPresent();
}

}  // namespace

void InstallSignalHandlers() {
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
    if (TerminalFd >= 0 && tcgetattr(TerminalFd, &savedModes) == 0) haveSavedModes = true;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGWINCH, SIGCONT})
        Catch(signal, OnSignal, SA_RESTART);
    for (int signal : FatalSignals) Catch(signal, OnFatalSignal, SA_RESETHAND | SA_NODEFER);
}

void PrepareEmergencyRestore() {
    restoreLength = 0;
    AppendCapability(exit_attribute_mode);
    AppendCapability(orig_pair);
    AppendCapability(orig_colors);
    AppendCapability(cursor_normal);
    AppendCapability("\r\n");
}

int WakeFd() { return wakePipe[0]; }

void DrainWake() {
    char bytes[64];
    while (wakePipe[0] >= 0 && read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

[[noreturn]] void EndOnSignal(int signal) {
    SpeakerShutdown();
    if (TerminalUp) {
        RestoreTerminal(CursorAtEnd::BelowScreen);
        TerminalUp = false;
    }
    std::fflush(nullptr);
    std::_Exit(128 + signal);
}

void SuspendProgram() {
    SpeakerTone(0);
    RestoreTerminal(CursorAtEnd::BelowScreen);
    Catch(SIGTSTP, SIG_DFL, 0);
    raise(SIGTSTP);
    // The shell let us go on.
    Catch(SIGTSTP, OnSignal, SA_RESTART);
    continueArrived = 0;
    suspendArrived = 0;
    ReenterTerminal();
}

bool ActOnSignals() {
    if (terminateSignal != 0) EndOnSignal(terminateSignal);
    if (suspendArrived) {
        suspendArrived = 0;
        SuspendProgram();
    }
    if (continueArrived) {
        // Stopped and continued from outside.
        continueArrived = 0;
        ReenterTerminal();
    }
    if (resizeArrived) {
        resizeArrived = 0;
        ApplyTerminalSize();
        TerminalPresent();
    }
    if (breakArrived) {
        breakArrived = 0;
        SignalBreak();
        return true;
    }
    return false;
}
