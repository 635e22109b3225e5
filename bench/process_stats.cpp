/*
 * Each routine opens one text file of the process under /proc, parses a single figure out of it
 * and keeps nothing between calls, so a caller measures an interval by subtracting two readings. A
 * file that cannot be read gives -1.
 */
#include "process_stats.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

double CpuMs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return -1;
    // The command name is in parentheses and may hold blanks: count the
    // fields from the last ')'. utime and stime are fields 14 and 15.
    size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    // Skipping the parenthesis and the blank after it makes the first word field 3, where n
    // starts.
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    long utime = -1, stime = -1;
    for (int n = 3; fields >> field; ++n) {
        if (n == 14) utime = std::stol(field);
        if (n == 15) {
            stime = std::stol(field);
            break;
        }
    }
    if (utime < 0 || stime < 0) return -1;
    // With 100 ticks a second, 7 ticks give 70 ms.
    return static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long StatusKb(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        // Comparing the colon too keeps a name from matching a longer one that begins with it.
        if (line.compare(0, field.size() + 1, field + ":") == 0) return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

double SchedulerCpuMs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    long long runNs = -1;
    if (!(in >> runNs) || runNs < 0) return -1;
    return static_cast<double>(runNs) / 1e6;
}
