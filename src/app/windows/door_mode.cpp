// Door mode on Windows: not in this build yet.
#include "app/door_mode.h"

#include <cstdio>

int RunDoor(const CommandLine&) {
    std::fputs("vornapp: door mode is not available in the Windows build yet\n", stderr);
    return 1;
}
