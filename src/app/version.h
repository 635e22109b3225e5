#pragma once

#include <cstdio>

// "vornapp VERSION" and the build settings, one per line.
void PrintVersion(std::FILE* out);
