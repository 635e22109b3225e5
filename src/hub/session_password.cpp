// rand_s, the system's random source on Windows, is declared only when
// asked for before the C library's headers come in.
#ifdef _WIN32
#define _CRT_RAND_S
#include <stdlib.h>
#endif

#include "hub/session_password.h"

#ifndef _WIN32
#include <sys/random.h>

#include <cerrno>
#include <cstring>
#endif

namespace {

constexpr int PasswordLength = 8;

bool RandomBytes(unsigned char* bytes, size_t count, std::string& why) {
#ifdef _WIN32
    for (size_t i = 0; i < count; ++i) {
        unsigned int value = 0;
        if (rand_s(&value) != 0) {
            why = "no random numbers from the system";
            return false;
        }
        bytes[i] = static_cast<unsigned char>(value);
    }
    return true;
#else
    size_t done = 0;
    while (done < count) {
        ssize_t got = getrandom(bytes + done, count - done, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            why = std::string("no random numbers from the system: ") + std::strerror(errno);
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
#endif
}

}  // namespace

bool NewSessionPassword(std::string& password, std::string& why) {
    unsigned char bytes[PasswordLength];
    if (!RandomBytes(bytes, sizeof bytes, why)) return false;
    password.clear();
    // 32 letters: each byte's low five bits pick one without bias.
    for (unsigned char byte : bytes) password += PasswordAlphabet[byte & 31];
    return true;
}
