// Figures of a whole run as a sysop makes it, in a pty: the intro, "Apply"
// with all thirty fields, "Sign Up for Echos", both pages of "Look at
// Answers", "Save Answers" and "Quit". What the run sends to the terminal,
// the CPU it uses (its pauses not counted) and its peak memory, taken from
// the kernel's account of the ended process. The runs go side by side, each
// from a process of its own, so that the kernel's account of a process's
// children holds exactly one run.
//
// The CPU time is the scheduler's own, to the nanosecond; its split into
// user and system time is not measured but sampled: the kernel splits the
// total in the ratio of the timer ticks (every 4 ms at 250 Hz) that found
// the program in user or in kernel mode. A run of some 80 ms of CPU is hit
// by about twenty ticks, so one run's split moves in steps of about 5 %, and
// comes out exactly half and half whenever the ticks fall evenly. The split
// is therefore taken over the ticks of all the runs together, and user and
// system time are the median total in that ratio, so that they add up.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "figures.h"
#include "statistics.h"
#include "process_stats.h"
#include "typical_answers.h"
#include "vornapp_session.h"

namespace {

constexpr int Timeout = 20000;
constexpr int Runs = 3;
constexpr int PromptWatchMs = 3000;

double Ms(const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

struct RunFigures {
    double Bytes = 0;      // everything the program wrote, start to exit
    double FormBytes = 0;  // from Enter on "Apply" to the form's prompt
    double UserMs = 0;
    double SystemMs = 0;
    double WallMs = 0;
    double PeakKb = 0;
    double PromptCpuMs = std::nan("");  // PromptWatchMs at the form's prompt
    double PromptWakeups = std::nan("");
};

// Moves the bar from the first entry down to `entry` and chooses it.
bool Choose(PtyTerminal& term, int entry) {
    for (int i = 1; i < entry; ++i) term.SendKey(PtyKey::Down);
    if (!term.WaitUntil([&] { return MenuBarEntry(term) == entry; }, Timeout)) return false;
    term.SendKey(PtyKey::Enter);
    return true;
}

// Waits for a screen's continue prompt and for the screen to stand still.
bool WaitForPrompt(PtyTerminal& term) {
    if (!term.WaitUntil([&] { return IntroPromptShown(term); }, Timeout)) return false;
    term.WaitForSettle(100, Timeout);
    return true;
}

bool Continue(PtyTerminal& term) {
    term.SendKey(PtyKey::Enter);
    return WaitForMainMenu(term, Timeout);
}

// One whole run. The kernel's account of the children this process has
// waited for grows by exactly this run's program once it is reaped: the
// harness starts no other process.
bool TypicalRun(RunFigures& run, std::string& why) {
    const std::string directory = MakeTempDirectory();
    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    PtyTerminal term;
    const int64_t start = PtyTerminal::NowUs();
    if (!term.Start(VornappOptions(80, 25, directory))) {
        why = "could not start: " + term.Error();
        return false;
    }
    if (!ReachMainMenu(term, Timeout, &why)) return false;

    if (!Choose(term, 1) || !term.WaitForText("BBS Name   :", Timeout)) {
        why = "the form did not show";
        return false;
    }
    const uint64_t formStart = term.BytesReceived();
    term.Send(TypicalFormKeys);
    if (!WaitForPrompt(term)) {
        why = "the form's prompt did not show";
        return false;
    }
    run.FormBytes = static_cast<double>(term.BytesReceived() - formStart);
    // The sysop reads his form over: the prompt animates meanwhile.
    const double cpuBefore = SchedulerCpuMs(term.Pid());
    const long wakeupsBefore = StatusKb(term.Pid(), "voluntary_ctxt_switches");
    term.WaitUntil([] { return false; }, PromptWatchMs);  // reads the pty all along
    const double cpuAfter = SchedulerCpuMs(term.Pid());
    const long wakeupsAfter = StatusKb(term.Pid(), "voluntary_ctxt_switches");
    if (cpuBefore >= 0 && cpuAfter >= 0) run.PromptCpuMs = cpuAfter - cpuBefore;
    if (wakeupsBefore >= 0 && wakeupsAfter >= 0) run.PromptWakeups = static_cast<double>(wakeupsAfter - wakeupsBefore);
    if (!Continue(term)) {
        why = "the main menu did not follow the form";
        return false;
    }

    if (!Choose(term, 3) || !term.WaitForText("Available Echo's from Vorn Net Net", Timeout)) {
        why = "the sign-up did not show";
        return false;
    }
    term.Send(TypicalEchoKeys);
    if (!WaitForPrompt(term) || !Continue(term)) {
        why = "the sign-up did not end at the main menu";
        return false;
    }

    if (!Choose(term, 4) || !WaitForPrompt(term)) {
        why = "the review's first page did not show";
        return false;
    }
    term.SendKey(PtyKey::Enter);
    if (!term.WaitForText("I want these echo's turned on!", Timeout, 1) || !WaitForPrompt(term) || !Continue(term)) {
        why = "the review's second page did not end at the main menu";
        return false;
    }

    if (!Choose(term, 5) || !term.WaitForText("Cool......", Timeout, 1) || !WaitForPrompt(term)) {
        why = "the save message did not show";
        return false;
    }
    term.SendKey(PtyKey::Enter);
    if (!term.WaitUntil([&] { return FileExists(directory + "/Alex.APP"); }, Timeout) || !WaitForPrompt(term) ||
        !Continue(term)) {
        why = "the save did not end at the main menu";
        return false;
    }

    if (!Choose(term, 6)) {
        why = "the bar did not reach Quit";
        return false;
    }
    // The quit screen runs on for its tune: the peak resident set is read
    // until the program has gone (the kernel's own maxrss of a child would
    // count this process's image from before the exec).
    while (term.Running()) {
        const long kb = StatusKb(term.Pid(), "VmHWM");
        if (kb > 0) run.PeakKb = static_cast<double>(kb);
        term.Pump(5);
    }
    ExitResult end = term.WaitForExit(Timeout);
    if (!end.Exited || end.Code != 0) {
        why = "the program did not end with status 0 after Quit";
        return false;
    }
    run.WallMs = static_cast<double>(PtyTerminal::NowUs() - start) / 1000.0;
    run.Bytes = static_cast<double>(term.BytesReceived());
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    run.UserMs = Ms(after.ru_utime) - Ms(before.ru_utime);
    run.SystemMs = Ms(after.ru_stime) - Ms(before.ru_stime);
    return true;
}

// What a run's process hands back through its pipe.
struct RunReport {
    bool Done = false;
    RunFigures Figures;
    char Why[1024] = {};
};

// Starts one run in a process of its own; the read end of its pipe, or -1.
int StartRun(pid_t& pid) {
    int ends[2];
    if (pipe(ends) != 0) return -1;
    pid = fork();
    if (pid < 0) {
        close(ends[0]);
        close(ends[1]);
        return -1;
    }
    if (pid == 0) {
        close(ends[0]);
        RunReport report;
        std::string why;
        report.Done = TypicalRun(report.Figures, why);
        std::snprintf(report.Why, sizeof report.Why, "%s", why.c_str());
        ssize_t written = write(ends[1], &report, sizeof report);
        std::exit(written == static_cast<ssize_t>(sizeof report) ? 0 : 1);  // removes its scratch directory
    }
    close(ends[1]);
    return ends[0];
}

bool ReadReport(int fd, RunReport& report) {
    size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&report);
    while (got < sizeof report) {
        ssize_t n = read(fd, bytes + got, sizeof report - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    return got == sizeof report;
}

void TypicalRuns() {
    std::fflush(stdout);
    pid_t pids[Runs];
    int pipes[Runs];
    for (int i = 0; i < Runs; ++i) pipes[i] = StartRun(pids[i]);
    std::vector<double> bytes, formBytes, cpu, systemShare, wall, peak, promptCpu, promptWakeups;
    double userSum = 0, systemSum = 0;
    std::string failure;
    for (int i = 0; i < Runs; ++i) {
        RunReport report;
        if (pipes[i] < 0) {
            failure = "could not start a run's process";
            continue;
        }
        bool read = ReadReport(pipes[i], report);
        waitpid(pids[i], nullptr, 0);
        if (!read) {
            failure = "a run's process ended without its figures";
            continue;
        }
        if (!report.Done) {
            failure = report.Why;
            continue;
        }
        const RunFigures& run = report.Figures;
        bytes.push_back(run.Bytes);
        formBytes.push_back(run.FormBytes);
        cpu.push_back(run.UserMs + run.SystemMs);
        userSum += run.UserMs;
        systemSum += run.SystemMs;
        if (run.UserMs + run.SystemMs > 0) systemShare.push_back(run.SystemMs / (run.UserMs + run.SystemMs));
        wall.push_back(run.WallMs);
        peak.push_back(run.PeakKb);
        if (!std::isnan(run.PromptCpuMs)) promptCpu.push_back(run.PromptCpuMs);
        if (!std::isnan(run.PromptWakeups)) promptWakeups.push_back(run.PromptWakeups);
    }
    if (!failure.empty()) return PrintMissing("typical_run_bytes", "bytes", failure);
    const std::string of = " (median of " + std::to_string(Runs) + ")";
    PrintFigure({"typical_run_bytes", Median(bytes), "bytes",
                 "terminal output of a whole run: intro, 30 fields, sign-up, review, save, quit" + of});
    PrintFigure({"typical_run_bytes_spread", Spread(bytes), "bytes", "largest less smallest of those runs"});
    PrintFigure({"typical_run_form_bytes", Median(formBytes), "bytes",
                 "of it, the form from its template to its prompt, all 30 fields typed" + of});
    PrintFigure({"typical_run_cpu", Median(cpu), "ms", "CPU time of the whole run, user plus system, pauses not counted" + of});
    PrintFigure({"typical_run_cpu_spread", Spread(cpu), "ms", "largest less smallest of those runs"});
    // The kernel's user/system split is a sample of timer ticks: pooled over
    // the runs it rests on all their ticks.
    const double pooledSystem = userSum + systemSum > 0 ? systemSum / (userSum + systemSum) : std::nan("");
    PrintFigure({"typical_run_cpu_user", Median(cpu) * (1 - pooledSystem), "ms",
                 "of it, user time: the median in the ratio of the kernel's timer-tick samples of all runs"});
    PrintFigure({"typical_run_cpu_system", Median(cpu) * pooledSystem, "ms",
                 "of it, system time: the median in the ratio of the kernel's timer-tick samples of all runs"});
    PrintFigure({"typical_run_cpu_system_share", pooledSystem * 100, "%",
                 "system time's share: the kernel's timer-tick samples (a few dozen a run) of all " +
                     std::to_string(Runs) + " runs, pooled"});
    PrintFigure({"typical_run_cpu_system_share_spread", Spread(systemShare) * 100, "%",
                 "largest less smallest share of single runs: how coarse one run's sample is"});
    PrintFigure({"form_prompt_cpu", Median(promptCpu), "ms",
                 "CPU time in 3 s at the form's animated prompt (scheduler's ns account)" + of});
    PrintFigure({"form_prompt_cpu_share", Median(promptCpu) / PromptWatchMs * 100, "%", "the same as a share of one core"});
    PrintFigure({"form_prompt_wakeups", Median(promptWakeups), "wakeups", "times the program slept and woke in those 3 s" + of});
    PrintFigure({"typical_run_wall", Median(wall) / 1000.0, "s",
                 "the whole run start to exit, keys sent as soon as each screen waits, 3 s at the form's prompt; the runs side by side" + of});
    PrintFigure({"typical_run_peak_memory", *std::max_element(peak.begin(), peak.end()), "KiB",
                 "VmHWM: the program's largest resident set over a whole run, read up to its exit (largest of " + std::to_string(Runs) + ")"});
}

}  // namespace

int main() {
    TypicalRuns();
    return 0;
}
