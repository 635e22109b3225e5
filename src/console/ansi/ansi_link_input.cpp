// The link's input on POSIX: read without blocking, then on to the keys
// (ansi_link_decode.cpp).
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "console/ansi/ansi_link_parts.h"
#include "console/console.h"

namespace {

bool inputIsSocket = false;

}  // namespace

void StartLinkInput() {
    ResetLinkDecoding();
    struct stat st {};
    inputIsSocket = fstat(LinkSettings.InputFd, &st) == 0 && S_ISSOCK(st.st_mode);
}

bool LinkReadInput() {
    int fd = LinkSettings.InputFd;
    char bytes[4096];
    ssize_t n;
    if (inputIsSocket) {
        do {
            n = recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
        } while (n < 0 && errno == EINTR);
    } else {
        // Read only what poll says is there: the descriptor stays blocking,
        // as whoever shares it expects.
        pollfd p{fd, POLLIN, 0};
        int ready;
        do {
            ready = poll(&p, 1, 0);
        } while (ready < 0 && errno == EINTR);
        if (ready <= 0) return false;
        if (p.revents & POLLNVAL) LinkCarrierLost();
        do {
            n = read(fd, bytes, sizeof bytes);
        } while (n < 0 && errno == EINTR);
    }
    if (n == 0) LinkCarrierLost();  // the other end closed the link
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) return false;
        LinkCarrierLost();
    }
    LinkDecodeBytes(std::string_view(bytes, static_cast<size_t>(n)), LinkNowUs());
    return true;
}

void DetectCterm(int64_t timeoutUs) {
    BeginCtermScan();
    int64_t deadline = LinkNowUs() + timeoutUs;
    LinkFlushUntil(deadline);
    while (!CtermScanSettled()) {
        int64_t now = LinkNowUs();
        if (now >= deadline) break;
        pollfd p{LinkSettings.InputFd, POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>((deadline - now) / 1000 + 1));
        if (ready > 0) LinkReadInput();
    }
    EndCtermScan();
}
