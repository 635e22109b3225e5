// Figures of a running process read from /proc.
#pragma once

#include <sys/types.h>

#include <string>

// User plus system CPU time the process has used, in milliseconds; -1 if
// it cannot be read.
double CpuMs(pid_t pid);
// A "kB" field of /proc/<pid>/status (VmHWM, VmRSS, VmExe ...), or -1.
long StatusKb(pid_t pid, const std::string& field);
