#pragma once

// Acts on a pending Ctrl-Break: discards the waiting keys, writes "^C" and a
// line break and ends the program with status 255.
void CheckBreak();
// Blank screen, cursor home, start-up attribute; used by start and reset.
void ResetScreenMemory();
