#pragma once

// Acts on a pending Ctrl-Break: discards the waiting keys, writes "^C" and a
// line break and ends the program with status 255.
void CheckBreak();
// A Ctrl-Break arrived and is not acted on yet.
bool BreakPending();
// Blank screen, cursor home, start-up attribute; used by start and reset.
void ResetScreenMemory();
