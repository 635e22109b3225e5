#include "app/version.h"

#ifndef VORNAPP_VERSION
#define VORNAPP_VERSION "0.0.0"
#endif

void PrintVersion(std::FILE* out) { std::fprintf(out, "vornapp %s\n", VORNAPP_VERSION); }
