#include "app/door_mode.h"

#include <cstdio>

int RunDoor(const CommandLine&) {
    std::fputs("vornapp: door mode is not available in this build\n", stderr);
    return 1;
}
