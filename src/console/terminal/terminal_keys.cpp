// The clock, the wait and the keyboard: the wait sleeps in ppoll on the
// terminal and the signal pipe, so it costs nothing between events.
#include <poll.h>
#include <signal.h>
#include <time.h>

#include <cerrno>
#include <cstdint>

#include "console/backend.h"
#include "console/console.h"
#include "console/posix/monotonic_clock.h"
#include "console/key_decoder.h"
#include "console/terminal/terminal.h"

namespace {

// Sequences terminals send for these keys that their terminfo entries often
// leave out; the terminal's own are known to the library already.
struct AlternativeKey {
    const char* Sequence;
    int Code;
};

const AlternativeKey AlternativeKeys[] = {
    {"\033[A", KEY_UP},       {"\033[B", KEY_DOWN},     {"\033[C", KEY_RIGHT},
    {"\033[D", KEY_LEFT},     {"\033OA", KEY_UP},       {"\033OB", KEY_DOWN},
    {"\033OC", KEY_RIGHT},    {"\033OD", KEY_LEFT},     {"\033[H", KEY_HOME},
    {"\033[F", KEY_END},      {"\033OH", KEY_HOME},     {"\033OF", KEY_END},
    {"\033[1~", KEY_HOME},    {"\033[4~", KEY_END},     {"\033[7~", KEY_HOME},
    {"\033[8~", KEY_END},     {"\033[2~", KEY_IC},      {"\033[3~", KEY_DC},
    {"\033[5~", KEY_PPAGE},   {"\033[6~", KEY_NPAGE},   {"\033OP", KEY_F(1)},
    {"\033OQ", KEY_F(2)},     {"\033OR", KEY_F(3)},     {"\033OS", KEY_F(4)},
    {"\033[11~", KEY_F(1)},   {"\033[12~", KEY_F(2)},   {"\033[13~", KEY_F(3)},
    {"\033[14~", KEY_F(4)},   {"\033[15~", KEY_F(5)},   {"\033[17~", KEY_F(6)},
    {"\033[18~", KEY_F(7)},   {"\033[19~", KEY_F(8)},   {"\033[20~", KEY_F(9)},
    {"\033[21~", KEY_F(10)},  {"\033[23~", KEY_F(11)},  {"\033[24~", KEY_F(12)},
    {"\033[[A", KEY_F(1)},    {"\033[[B", KEY_F(2)},    {"\033[[C", KEY_F(3)},
    {"\033[[D", KEY_F(4)},    {"\033[[E", KEY_F(5)},    {"\033[Z", KEY_BTAB},
};

// Consecutive times the terminal was readable but gave no key: it is at
// end of file (the terminal went away) and will stay readable for ever.
int emptyReads = 0;
constexpr int EmptyReadsAtEnd = 16;

// Whether the library may hold bytes it has read but not yet given as keys
// (the rest of what looked like the start of a key's sequence); while it
// cannot, the wait for the terminal's next byte is the one that tells.
bool libraryMayHoldKeys = true;
// Bytes that begin no key's sequence: the library reads such a byte alone
// and returns it at once.
bool lonePlainByte[128];

// Takes the keys the library has; true when any was there.
bool ReadKeys(bool& breakSeen) {
    bool any = false;
    libraryMayHoldKeys = true;
    for (;;) {
        wint_t code = 0;
        int status = wget_wch(stdscr, &code);
        if (status == ERR) {
            libraryMayHoldKeys = false;
            return any;
        }
        any = true;
        // A letter typed alone came in by itself: nothing more is held, and
        // more typed meanwhile waits in the terminal, where the wait sees it.
        bool alone = status == OK && code < 128 && lonePlainByte[code];
        KeyBytes key = DecodeCursesKey(status == KEY_CODE_YES, static_cast<uint32_t>(code));
        switch (key.Action) {
        case KeyAction::Bytes:
            for (int i = 0; i < key.Count; ++i) PushKeyByte(key.Bytes[i]);
            if (alone) {
                libraryMayHoldKeys = false;
                return true;
            }
            break;
        case KeyAction::Break:
            SignalBreak();
            breakSeen = true;
            return true;
        case KeyAction::Suspend:
            SuspendProgram();
            break;
        case KeyAction::None:
            break;
        }
    }
}

}  // namespace

void DefineAlternativeKeys() {
    for (const AlternativeKey& key : AlternativeKeys)
        if (key_defined(key.Sequence) == 0) define_key(key.Sequence, key.Code);
    for (int c = 0; c < 128; ++c) {
        char one[2] = {static_cast<char>(c), '\0'};
        lonePlainByte[c] = c >= 0x20 && c < 0x7F && key_defined(one) == 0;
    }
    libraryMayHoldKeys = true;
}

int64_t TerminalNowUs() { return MonotonicNowUs(); }

void TerminalWait(int64_t deadlineUs, bool stopOnKey) {
    if (!TerminalUp) return;
    bool readable = false;
    for (;;) {
        if (ActOnSignals()) return;
        bool breakSeen = false;
        bool gotKeys = (readable || libraryMayHoldKeys) && ReadKeys(breakSeen);
        if (breakSeen) return;
        if (readable && !gotKeys) {
            if (++emptyReads >= EmptyReadsAtEnd) EndOnSignal(SIGHUP);
        } else if (gotKeys) {
            emptyReads = 0;
        }
        // While the window is too small the program waits here, keys kept,
        // until it is large enough again.
        bool held = WindowTooSmall();
        int64_t now = TerminalNowUs();
        if (!held) {
            if (stopOnKey && !KeyQueueEmpty()) return;
            if (deadlineUs >= 0 && now >= deadlineUs) return;
        }
        timespec timeout{};
        timespec* limit = nullptr;
        if (!held && deadlineUs >= 0) {
            int64_t left = deadlineUs - now;
            timeout.tv_sec = static_cast<time_t>(left / 1000000);
            timeout.tv_nsec = static_cast<long>(left % 1000000) * 1000;
            limit = &timeout;
        }
        pollfd fds[2] = {{TerminalFd, POLLIN, 0}, {WakeFd(), POLLIN, 0}};
        int ready = ppoll(fds, WakeFd() >= 0 ? 2 : 1, limit, nullptr);
        readable = false;
        if (ready < 0) continue;  // a signal: acted on at the top
        if (fds[1].revents != 0) DrainWake();
        if (fds[0].revents & (POLLERR | POLLNVAL)) EndOnSignal(SIGHUP);
        if (fds[0].revents & POLLHUP) EndOnSignal(SIGHUP);
        readable = (fds[0].revents & POLLIN) != 0;
    }
}
