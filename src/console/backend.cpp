#include "console/backend.h"

#include <cstdio>
#include <cstdlib>

namespace {

const ConsoleBackend* active = nullptr;

const ConsoleBackend& Active() {
    if (active == nullptr) {
        std::fputs("vornapp: the console was used before a device was chosen\n", stderr);
        std::abort();
    }
    return *active;
}

}  // namespace

void UseBackend(const ConsoleBackend& backend) { active = &backend; }
const ConsoleBackend* CurrentBackend() { return active; }

void BackendStart() { Active().Start(); }
void BackendPresent() { Active().Present(); }
int64_t BackendNowUs() { return Active().NowUs(); }
void BackendWait(int64_t deadlineUs, bool stopOnKey) { Active().Wait(deadlineUs, stopOnKey); }
void BackendTone(int hz) { Active().Tone(hz); }

void BackendExit(int status) {
    Active().Exit(status);
    std::abort();  // a device's exit that came back
}
