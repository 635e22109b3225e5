// Figures of a running process read from /proc.
#pragma once

#include <sys/types.h>

#include <string>

// User plus system CPU time the process has used, in milliseconds; -1 if
// it cannot be read.
double CpuMs(pid_t pid);
// A "kB" field of /proc/<pid>/status (VmHWM, VmRSS, VmExe ...), or -1.
// Works for the plain counts there too (voluntary_ctxt_switches).
long StatusKb(pid_t pid, const std::string& field);
// CPU time from the scheduler's own account, to the nanosecond (the clock
// ticks of CpuMs are 10 ms), in milliseconds; -1 if it cannot be read.
double SchedulerCpuMs(pid_t pid);
