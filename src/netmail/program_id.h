// How this program names itself in what it writes: the PID kludge's text
// and the packet header's revision.
#pragma once

#include <string>

// "vornapp 1.0.0".
std::string ProgramIdText();
// The version's first (major) or second (minor) number.
int ProgramRevision(int part);
