#include "netmail/program_id.h"

#ifndef VORNAPP_VERSION
#define VORNAPP_VERSION "0.0.0"
#endif

std::string ProgramIdText() { return std::string("vornapp ") + VORNAPP_VERSION; }

int ProgramRevision(int part) {
    const char* at = VORNAPP_VERSION;
    for (int skipped = 0; skipped < part && *at != '\0'; ++at)
        if (*at == '.') ++skipped;
    int value = 0;
    for (; *at >= '0' && *at <= '9'; ++at) value = value * 10 + (*at - '0');
    return value & 0xFF;
}
