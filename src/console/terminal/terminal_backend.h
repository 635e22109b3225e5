// The terminal console: ncursesw on the controlling terminal, with terminfo,
// Unicode glyphs for code page 437 where the locale has them, and the
// speaker on the console or the audio output.
#pragma once

#include "console/backend.h"

extern const ConsoleBackend TerminalBackend;
