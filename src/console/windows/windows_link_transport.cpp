// The ANSI-BBS link's transport on Windows: an inherited Winsock socket (a
// telnet connection) or the standard handles (--stdio, usually pipes). A thread
// of its own reads the link (blocking reads; a pipe cannot be waited on)
// and hands the bytes over; a socket is written only when select() says it
// has room, so a terminal that stops reading never blocks the program; the
// standard output is written whole. The control events: Ctrl-C and
// Ctrl-Break as Ctrl-Break, the window closed as a hang-up.
#include <winsock2.h>
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "console/ansi/link_transport.h"
#include "console/windows/windows_clock.h"
#include "console/windows/windows_control_events.h"

namespace {

// The most written to a socket at once after select() found room.
constexpr size_t SocketChunk = 4096;
// Past this many bytes the reader leaves the rest in the link until the
// program has taken them (the sender is slowed down).
constexpr size_t MostHeld = 64 * 1024;
// Windows does not wake a wait for room on a socket without changing its
// mode: output still waiting is looked at again this soon.
constexpr int64_t RoomRecheckUs = 20000;

bool isSocket = false;
SOCKET linkSocket = INVALID_SOCKET;

// Shared with the reader's thread.
SRWLOCK arrivedLock = SRWLOCK_INIT;
std::string arrived;      // guarded by arrivedLock
bool linkClosed = false;  // guarded by arrivedLock
HANDLE inputEvent = nullptr;
HANDLE roomEvent = nullptr;  // the program took what the reader had
HANDLE reader = nullptr;

DWORD WINAPI ReadLink(void*) {
    char bytes[4096];
    for (;;) {
        for (;;) {
            AcquireSRWLockExclusive(&arrivedLock);
            bool full = arrived.size() >= MostHeld;
            ReleaseSRWLockExclusive(&arrivedLock);
            if (!full) break;
            WaitForSingleObject(roomEvent, INFINITE);
        }
        int n = 0;
        if (isSocket) {
            n = recv(linkSocket, bytes, sizeof bytes, 0);
            if (n == SOCKET_ERROR) n = 0;  // reset or aborted: gone all the same
        } else {
            DWORD got = 0;
            n = ReadFile(GetStdHandle(STD_INPUT_HANDLE), bytes, sizeof bytes, &got, nullptr) ? static_cast<int>(got)
                                                                                               : 0;
        }
        AcquireSRWLockExclusive(&arrivedLock);
        if (n > 0)
            arrived.append(bytes, static_cast<size_t>(n));
        else
            linkClosed = true;
        ReleaseSRWLockExclusive(&arrivedLock);
        SetEvent(inputEvent);
        if (n <= 0) return 0;
    }
}

void Open(const AnsiLinkSettings& settings) {
    InstallControlHandler();
    // Pauses and frames to the millisecond.
    timeBeginPeriod(1);
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    // A socket answers for its type; a standard handle's number does not.
    SOCKET candidate = static_cast<SOCKET>(static_cast<unsigned>(settings.InputFd));
    int type = 0;
    int size = sizeof type;
    isSocket = getsockopt(candidate, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &size) == 0;
    linkSocket = isSocket ? candidate : INVALID_SOCKET;
    if (reader != nullptr) return;
    inputEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    roomEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    reader = CreateThread(nullptr, 0, ReadLink, nullptr, 0, nullptr);
    if (reader == nullptr) linkClosed = true;
}

LinkRead Read(std::string& bytes) {
    AcquireSRWLockExclusive(&arrivedLock);
    bool had = !arrived.empty();
    bytes.append(arrived);
    arrived.clear();
    bool closed = linkClosed && !had;
    ReleaseSRWLockExclusive(&arrivedLock);
    if (had) SetEvent(roomEvent);
    if (closed) return LinkRead::Closed;
    return had ? LinkRead::Bytes : LinkRead::Nothing;
}

// Whether the socket has room within timeoutMs; -1 when it failed.
int SocketWritable(int timeoutMs) {
    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(linkSocket, &writable);
    fd_set failed;
    FD_ZERO(&failed);
    FD_SET(linkSocket, &failed);
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    int ready = select(0, nullptr, &writable, &failed, &timeout);
    if (ready == SOCKET_ERROR || FD_ISSET(linkSocket, &failed)) return -1;
    return ready > 0 && FD_ISSET(linkSocket, &writable) ? 1 : 0;
}

long Write(const char* bytes, size_t length) {
    if (isSocket) {
        int room = SocketWritable(0);
        if (room <= 0) return room;
        int n = send(linkSocket, bytes, static_cast<int>(std::min(length, SocketChunk)), 0);
        if (n == SOCKET_ERROR) return WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
        return n;
    }
    DWORD written = 0;
    if (!WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes, static_cast<DWORD>(length), &written, nullptr))
        return -1;  // the pipe's reader is gone
    return static_cast<long>(written);
}

// Windows does not tell how much a socket or a pipe still holds.
long Queued() { return -1; }

int64_t NowUs() { return WindowsNowUs(); }

bool InputHeld() {
    AcquireSRWLockExclusive(&arrivedLock);
    bool held = !arrived.empty() || linkClosed;
    ReleaseSRWLockExclusive(&arrivedLock);
    return held;
}

unsigned Wait(int64_t deadlineUs, bool wantInput, bool wantRoom) {
    // What the reader holds is there whether its event was seen or not.
    if (wantInput && InputHeld()) return WokeInput;
    int64_t now = NowUs();
    if (wantRoom) deadlineUs = deadlineUs < 0 ? now + RoomRecheckUs : std::min(deadlineUs, now + RoomRecheckUs);
    DWORD timeout = INFINITE;
    if (deadlineUs >= 0) timeout = static_cast<DWORD>((deadlineUs > now ? deadlineUs - now + 999 : 0) / 1000);
    HANDLE events[2] = {inputEvent, ControlWakeEvent()};
    DWORD ready = WaitForMultipleObjects(wantInput ? 2 : 1, wantInput ? events : events + 1, FALSE, timeout);
    if (ready == WAIT_FAILED) return WokeHangUp;
    unsigned woke = 0;
    if (wantInput && InputHeld()) woke = WokeInput;
    if (wantRoom) woke |= WokeRoom;
    return woke;
}

LinkSignals TakeSignals() {
    LinkSignals signals;
    // The console closing (or the session ending): nobody is there to send to.
    signals.HangUp = ControlHangupArrived();
    signals.Break = TakeControlBreak();
    return signals;
}

void PrepareEmergencyRestore(std::string_view) {}

[[noreturn]] void Exit(int status) {
    std::fflush(nullptr);
    // Not exit(): the reader's thread may sit in a read of the link, and
    // the C library's exit would wait on nothing but itself. A closing
    // window's handler is not let go early: its grace period is the link's
    // time to end by itself, and this ends the process first.
    std::_Exit(status);
}

const LinkTransport WindowsTransport = {
    Open, Read, Write, Queued, Wait, NowUs, TakeSignals, PrepareEmergencyRestore, Exit,
};

}  // namespace

const LinkTransport& PlatformLinkTransport() { return WindowsTransport; }
