// The link's output on Windows: bytes queued in the program and written as
// the link takes them. A socket is written only when select() says it has
// room, so a caller who stops reading never blocks the door; the standard
// output (a pipe, as a BBS gives it) is written whole.
#include <algorithm>

#include "console/ansi/ansi_link_parts.h"
#include "console/ansi/telnet.h"
#include "console/windows/windows_link.h"

namespace {

std::string pending;  // bytes the link has not taken yet
WindowsLinkKind kind = WindowsLinkKind::Handles;
SOCKET linkSocket = INVALID_SOCKET;

// The most written to a socket at once after select() found room.
constexpr size_t SocketChunk = 4096;

bool SocketWritable(int timeoutMs) {
    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(linkSocket, &writable);
    fd_set failed;
    FD_ZERO(&failed);
    FD_SET(linkSocket, &failed);
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    int ready = select(0, nullptr, &writable, &failed, &timeout);
    if (ready == SOCKET_ERROR || FD_ISSET(linkSocket, &failed)) LinkCarrierLost();
    return ready > 0 && FD_ISSET(linkSocket, &writable);
}

// The number of bytes the link took, 0 when it has no room now.
size_t WriteSome(const char* bytes, size_t length) {
    if (kind == WindowsLinkKind::Socket) {
        if (!SocketWritable(0)) return 0;
        int n = send(linkSocket, bytes, static_cast<int>(std::min(length, SocketChunk)), 0);
        if (n == SOCKET_ERROR) {
            if (WSAGetLastError() == WSAEWOULDBLOCK) return 0;
            LinkCarrierLost();  // reset, aborted, shut down: the caller is gone
        }
        return static_cast<size_t>(n);
    }
    DWORD written = 0;
    if (!WriteFile(LinkOutputHandle(), bytes, static_cast<DWORD>(length), &written, nullptr))
        LinkCarrierLost();  // the pipe's reader is gone
    return written;
}

}  // namespace

WindowsLinkKind LinkKindOnWindows() {
    // A socket answers for its type; a standard handle's number does not.
    int type = 0;
    int size = sizeof type;
    SOCKET candidate = static_cast<SOCKET>(static_cast<unsigned>(LinkSettings.InputFd));
    bool isSocket = getsockopt(candidate, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &size) == 0;
    return isSocket ? WindowsLinkKind::Socket : WindowsLinkKind::Handles;
}

SOCKET LinkSocket() { return linkSocket; }
HANDLE LinkInputHandle() { return GetStdHandle(STD_INPUT_HANDLE); }
HANDLE LinkOutputHandle() { return GetStdHandle(STD_OUTPUT_HANDLE); }

void StartLinkOutput() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    kind = LinkKindOnWindows();
    linkSocket = kind == WindowsLinkKind::Socket ? static_cast<SOCKET>(static_cast<unsigned>(LinkSettings.InputFd))
                                                 : INVALID_SOCKET;
    pending.clear();
}

void LinkSend(std::string_view bytes) {
    if (LinkSettings.Telnet)
        TelnetEscape(bytes, pending);  // a data byte 255 goes as IAC IAC
    else
        pending.append(bytes);
}

bool LinkFlushSome() {
    size_t done = 0;
    while (done < pending.size()) {
        size_t n = WriteSome(pending.data() + done, pending.size() - done);
        if (n == 0) break;
        done += n;
    }
    pending.erase(0, done);
    return pending.empty();
}

void LinkFlushUntil(int64_t deadlineUs) {
    for (;;) {
        if (LinkFlushSome()) return;
        int64_t now = LinkNowUs();
        if (now >= deadlineUs) return;
        int waitMs = static_cast<int>(std::min<int64_t>((deadlineUs - now) / 1000 + 1, 50));
        if (kind == WindowsLinkKind::Socket)
            SocketWritable(waitMs);
        else
            Sleep(static_cast<DWORD>(waitMs));
    }
}

bool LinkOutputPending() { return !pending.empty(); }

// Windows does not tell how much a socket still holds: the link is behind
// when it does not even take what the program has for it.
bool LinkBehind() {
    if (pending.empty()) return false;
    LinkFlushSome();
    return !pending.empty();
}

// A frame goes out when the link has taken everything before it: an empty
// link always takes the next frame, however large.
bool LinkRoomFor(size_t) {
    if (!pending.empty()) LinkFlushSome();
    return pending.empty();
}

int64_t LinkNowUs() {
    static const int64_t frequency = [] {
        LARGE_INTEGER f{};
        QueryPerformanceFrequency(&f);
        return static_cast<int64_t>(f.QuadPart);
    }();
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return now.QuadPart / frequency * 1000000 + now.QuadPart % frequency * 1000000 / frequency;
}
