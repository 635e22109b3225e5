// Placeholder until the terminal backend lands.
#include <cstdlib>

#include "console/backend.h"

void BackendStart() {}
void BackendPresent() {}
int64_t BackendNowUs() { return 0; }
void BackendWait(int64_t, bool) {}
void BackendTone(int) {}
void BackendExit(int status) { std::exit(status); }
