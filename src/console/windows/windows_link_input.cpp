// The link's input on Windows: a thread of its own reads the caller's
// socket or the standard input (blocking reads; a pipe cannot be waited on)
// and hands the bytes over; from here they go on to the keys as on POSIX
// (src/console/ansi/ansi_link_decode.cpp).
#include <string>

#include "console/ansi/ansi_link_parts.h"
#include "console/console.h"
#include "console/windows/windows_link.h"

namespace {

// Shared with the reader's thread.
SRWLOCK arrivedLock = SRWLOCK_INIT;
std::string arrived;       // guarded by arrivedLock
bool linkClosed = false;   // guarded by arrivedLock
HANDLE inputEvent = nullptr;
HANDLE roomEvent = nullptr;  // the program took what the reader had
HANDLE reader = nullptr;

DWORD WINAPI ReadLink(void*) {
    const bool socket = LinkKindOnWindows() == WindowsLinkKind::Socket;
    char bytes[4096];
    for (;;) {
        // A flood of keys the program has not taken yet stays in the link.
        for (;;) {
            AcquireSRWLockExclusive(&arrivedLock);
            bool full = arrived.size() >= MostUnreadKeys;
            ReleaseSRWLockExclusive(&arrivedLock);
            if (!full) break;
            WaitForSingleObject(roomEvent, INFINITE);
        }
        int n = 0;
        if (socket) {
            n = recv(LinkSocket(), bytes, sizeof bytes, 0);
            if (n == SOCKET_ERROR) n = 0;  // reset or aborted: gone all the same
        } else {
            DWORD got = 0;
            n = ReadFile(LinkInputHandle(), bytes, sizeof bytes, &got, nullptr) ? static_cast<int>(got) : 0;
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

}  // namespace

void StartLinkInput() {
    ResetLinkDecoding();
    StartLinkReader();
}

HANDLE LinkInputEvent() { return inputEvent; }

void StartLinkReader() {
    if (reader != nullptr) return;
    inputEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    roomEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    reader = CreateThread(nullptr, 0, ReadLink, nullptr, 0, nullptr);
    if (reader == nullptr) LinkCarrierLost();
}

void TakeLinkBytes(std::string& bytes, bool& open) {
    AcquireSRWLockExclusive(&arrivedLock);
    bytes.swap(arrived);
    arrived.clear();
    open = !linkClosed || !bytes.empty();
    ReleaseSRWLockExclusive(&arrivedLock);
    if (!bytes.empty()) SetEvent(roomEvent);
}

bool LinkReadInput() {
    std::string bytes;
    bool open = true;
    TakeLinkBytes(bytes, open);
    if (!open) LinkCarrierLost();  // the other end closed the link
    if (bytes.empty()) return false;
    LinkDecodeBytes(bytes, LinkNowUs());
    return true;
}

void DetectCterm(int64_t timeoutUs) {
    BeginCtermScan();
    int64_t deadline = LinkNowUs() + timeoutUs;
    LinkFlushUntil(deadline);
    while (!CtermScanSettled()) {
        int64_t now = LinkNowUs();
        if (now >= deadline) break;
        if (WaitForSingleObject(inputEvent, static_cast<DWORD>((deadline - now) / 1000 + 1)) == WAIT_OBJECT_0)
            LinkReadInput();
    }
    EndCtermScan();
}
