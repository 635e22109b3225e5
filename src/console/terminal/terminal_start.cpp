// Bringing the terminal up and handing it back at exit.
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <term.h>
#include <termios.h>
#include <unistd.h>

#include "console/backend.h"
#include "console/console.h"
#include "console/speaker/speaker.h"
#include "console/terminal/terminal.h"
#include "console/terminal/terminal_backend.h"

int TerminalFd = -1;
bool TerminalUp = false;

namespace {

FILE* ttyFile = nullptr;

bool IsPrivateMode(const char* capability) {
    return capability != nullptr && capability != reinterpret_cast<const char*>(-1) &&
           std::strstr(capability, "\033[?") != nullptr;
}

std::string capabilityText;
int AppendToCapabilityText(int ch) {
    capabilityText += static_cast<char>(ch);
    return ch;
}

}  // namespace

void WriteToTerminal(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(TerminalFd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

void SendToTerminal(const char* capability) {
    capabilityText.clear();
    tputs(capability, 1, AppendToCapabilityText);
    WriteToTerminal(capabilityText);
}

namespace {

// The library switches to the alternate screen, which would take the last
// screen away at exit. Go back to the normal screen at once and empty both
// switching strings, so that it never switches again (tigetstr gives the
// library's own copy of them; the names from <term.h> reach another copy,
// which the library does not read).
void KeepNormalScreen() {
    char* enter = tigetstr("smcup");
    char* leave = tigetstr("rmcup");
    if (!IsPrivateMode(enter) || !IsPrivateMode(leave)) return;
    refresh();
    SendToTerminal(leave);
    if (clear_screen != nullptr) SendToTerminal(clear_screen);
    enter[0] = '\0';
    leave[0] = '\0';
}

}  // namespace

void TerminalStart() {
    std::setlocale(LC_ALL, "");
    FILE* out = stdout;
    FILE* in = stdin;
    ttyFile = std::fopen("/dev/tty", "r+e");
    if (ttyFile != nullptr) out = in = ttyFile;
    TerminalFd = fileno(in);

    // Ours before the library starts: it then leaves these signals alone.
    InstallSignalHandlers();
    if (newterm(nullptr, out, in) == nullptr) {
        const char* term = std::getenv("TERM");
        std::fprintf(stderr, "vornapp: cannot use the terminal (TERM=%s)\n", term ? term : "");
        std::exit(1);
    }
    if (cursor_address == nullptr) {
        // A full-screen program is of no use on a terminal that cannot place
        // the cursor (TERM=dumb and the like).
        endwin();
        const char* term = std::getenv("TERM");
        std::fprintf(stderr, "vornapp: the terminal cannot place the cursor (TERM=%s)\n", term ? term : "");
        std::exit(1);
    }
    KeepNormalScreen();
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    meta(stdscr, TRUE);
    scrollok(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    // A lone Escape must count as a key quickly; ESCDELAY set by the user
    // (a slow link that splits key sequences) wins.
    if (std::getenv("ESCDELAY") == nullptr) set_escdelay(35);
    DefineAlternativeKeys();
    StartGlyphs();
    StartColours();
    PrepareEmergencyRestore();
    curs_set(1);
    // The library's last output: from here on the screen writer draws, and
    // the library, its screen untouched, only reads keys.
    refresh();
    StartDrawing();
    TerminalUp = true;
    ApplyTerminalSize();
}

void RestoreTerminal(CursorAtEnd cursor) {
    DrawNormal();
    ColoursAtExit();
    endwin();
    ColoursAfterEndwin();
    if (cursor_address == nullptr) return;
    int row = CursorRow() - 1, column = CursorColumn() - 1;
    if (cursor == CursorAtEnd::BelowScreen) {
        row = ScreenRows - 1;
        column = 0;
    }
    if (row >= WindowRows()) row = WindowRows() - 1;
    if (column >= WindowColumns()) column = WindowColumns() - 1;
    SendToTerminal(tiparm(cursor_address, row, column));
    if (cursor == CursorAtEnd::BelowScreen) SendToTerminal("\r\n");
}

void TerminalExit(int status) {
    SpeakerShutdown();
    if (TerminalUp) {
        DrawEvenIfSmall = true;
        TerminalPresent();
        RestoreTerminal(CursorAtEnd::AtConsoleCursor);
        TerminalUp = false;
    }
    std::fflush(stdout);
    std::exit(status);
}

void TerminalTone(int hz) { SpeakerToneAt(hz, ProgramTimeUs()); }

const ConsoleBackend TerminalBackend = {
    TerminalStart, TerminalPresent, TerminalNowUs, TerminalWait, TerminalTone, TerminalExit,
};
