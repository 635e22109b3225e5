// Starting vornapp.exe under Wine in a pty, and the Linux vornapp beside it.
#pragma once

#include <string>
#include <vector>

#include "pty_terminal.h"

// From the environment the test script sets; empty when unset.
std::string WindowsExe();
std::string WinePath();
// What is missing for a Wine run, or empty.
std::string WineSetupProblem();

// Options for vornapp.exe under Wine (80x25, in the directory), with the
// arguments after the program's name.
PtyOptions WineOptions(const std::string& directory, const std::vector<std::string>& args = {});

// The directory as Windows programs under Wine name it (Z: is the root).
std::string WindowsPathOf(const std::string& linuxPath);
