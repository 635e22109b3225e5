// Signals, through the self-pipe shared with the ANSI-BBS link
// (console/posix/signal_pipe.h): acted on by the wait loop; a fatal signal
// silences the speaker and restores the terminal on the spot.
#include <signal.h>
#include <term.h>
#include <termios.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/backend.h"
#include "console/console.h"
#include "console/posix/signal_pipe.h"
#include "console/speaker/speaker.h"
#include "console/terminal/terminal.h"

namespace {

termios savedModes;
bool haveSavedModes = false;
char restoreText[256];
size_t restoreLength = 0;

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
    // The library takes the terminal back (its modes, the keypad); the
    // screen writer then draws everything again.
    refresh();
    ForgetSentPalette();
    ApplyTerminalSize();
    TerminalPresent();
}

}  // namespace

void InstallSignalHandlers() {
    if (TerminalFd >= 0 && tcgetattr(TerminalFd, &savedModes) == 0) haveSavedModes = true;
    InstallSignalPipe({SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGWINCH, SIGCONT});
}

void PrepareEmergencyRestore() {
    restoreLength = 0;
    AppendCapability(exit_attribute_mode);
    AppendCapability(orig_pair);
    AppendCapability(orig_colors);
    AppendCapability(cursor_normal);
    AppendCapability("\r\n");
    PrepareFatalRestore(TerminalFd, restoreText, restoreLength, haveSavedModes ? &savedModes : nullptr, TerminalFd,
                        SpeakerEmergencySilence);
}

int WakeFd() { return SignalWakeFd(); }

void DrainWake() { DrainSignalWake(); }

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
    signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
    // The shell let us go on.
    InstallSignalPipe({SIGTSTP});
    TakeSignal(SIGCONT);
    TakeSignal(SIGTSTP);
    ReenterTerminal();
}

bool ActOnSignals() {
    for (int signal : {SIGTERM, SIGHUP})
        if (TakeSignal(signal)) EndOnSignal(signal);
    if (TakeSignal(SIGTSTP)) SuspendProgram();
    if (TakeSignal(SIGCONT)) {
        // Stopped and continued from outside.
        ReenterTerminal();
    }
    if (TakeSignal(SIGWINCH)) {
        ApplyTerminalSize();
        TerminalPresent();
    }
    if (TakeSignal(SIGINT)) {
        SignalBreak();
        return true;
    }
    return false;
}
