// The Windows console: the 80x25 screen written cell by cell in code page
// 437 with the PC's own attribute bytes, the console's colour table as the
// palette, keys from the console input, the tone through the wave output.
#pragma once

#include "console/backend.h"

extern const ConsoleBackend WindowsConsoleBackend;

// Both standard input and standard output are a console.
bool StandardStreamsAreConsoles();
