// Figures of the program as a person runs it in a terminal: start-up, the
// main menu's output per bar move, its idle cost, the Escape key's latency,
// size and memory. Each benchmark is one routine in the table at the end.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "figures.h"
#include "statistics.h"
#include "process_stats.h"
#include "vornapp_session.h"

namespace {

constexpr int Runs = 3;

// Starts the program afresh in each run and times its first text, then the way to the main menu,
// with or without an intro before it. A step that times out ends the whole routine with one
// missing figure, and the times already gathered are not printed.
void StartUp() {
    std::vector<double> firstFrame, toPrompt, toMenu;
    bool intro = false;
    for (int run = 0; run < Runs; ++run) {
        PtyTerminal term;
        // Taken before Start, so creating the process counts towards the start-up time.
        int64_t start = PtyTerminal::NowUs();
        if (!term.Start(VornappOptions())) return PrintMissing("startup_first_frame", "ms", term.Error());
        if (!term.WaitUntil([&] { return AnyText(term); }, 20000))
            return PrintMissing("startup_first_frame", "ms", "nothing appeared within 20 s");
        firstFrame.push_back(Ms(PtyTerminal::NowUs() - start));
        // Waiting for either screen lets the same benchmark serve a start that shows the intro and
        // one that goes straight to the menu.
        if (!term.WaitUntil([&] { return IntroPromptShown(term) || MainMenuShown(term); }, 20000))
            return PrintMissing("startup_to_menu", "ms", "neither the intro's prompt nor the menu appeared");
        if (IntroPromptShown(term)) {
            intro = true;
            toPrompt.push_back(Ms(PtyTerminal::NowUs() - start));
            // A second clock starts at the key press, so toMenu holds only the time from Enter to
            // the menu here, while the other branch measures it from the start of the program.
            int64_t enter = PtyTerminal::NowUs();
            term.SendKey(PtyKey::Enter);
            if (!term.WaitUntil([&] { return MainMenuShown(term); }, 20000))
                return PrintMissing("intro_enter_to_menu", "ms", "the menu did not follow the intro");
            toMenu.push_back(Ms(PtyTerminal::NowUs() - enter));
        } else {
            toMenu.push_back(Ms(PtyTerminal::NowUs() - start));
        }
        // Escape at the menu ends the program; waiting for its exit keeps this run from
        // overlapping the next one's timing.
        term.SendKey(PtyKey::Escape);
        term.WaitForExit(10000);
    }
    PrintFigure({"startup_first_frame", Median(firstFrame), "ms", "start to the first text on screen (median of 3)"});
    if (intro) {
        PrintFigure({"startup_intro_prompt", Median(toPrompt), "ms", "start to the intro's prompt (median of 3)"});
        PrintFigure({"intro_enter_to_menu", Median(toMenu), "ms", "Enter at the intro to the main menu: the prompt's wait and the fade (median of 3)"});
    } else {
        PrintFigure({"startup_to_menu", Median(toMenu), "ms", "start to the main menu (median of 3)"});
    }
}

// Bar moves, idle cost and memory, in one run of the program at its menu.
void MainMenu() {
    PtyTerminal term;
    std::string why;
    if (!StartAtMainMenu(term, VornappOptions(), 30000, &why)) return PrintMissing("bar_move_bytes", "bytes", why);

    constexpr int Moves = 12;  // twice round the six entries
    std::vector<double> bytes;
    int expected = 1;
    for (int i = 0; i < Moves; ++i) {
        // Entries count from 1 and wrap: 1 becomes 2, and 6 becomes 6 % 6 + 1 = 1. Twelve moves
        // therefore end on the first entry again.
        expected = expected % 6 + 1;
        uint64_t before = term.BytesReceived();
        term.SendKey(PtyKey::Down);
        if (!term.WaitUntil([&] { return MenuBarEntry(term) == expected; }, 10000))
            return PrintMissing("bar_move_bytes", "bytes", "the bar did not move");
        // The bar can reach its entry before the last output of the move has arrived. Letting the
        // terminal fall quiet first credits those bytes to this move and not to the next.
        term.WaitForSettle(100, 5000);
        bytes.push_back(static_cast<double>(term.BytesReceived() - before));
    }
    double mean = 0;
    for (double b : bytes) mean += b;
    mean /= static_cast<double>(bytes.size());
    PrintFigure({"bar_move_bytes", mean, "bytes", "terminal output per Down in the main menu (mean of 12)"});
    PrintFigure({"bar_move_bytes_max", *std::max_element(bytes.begin(), bytes.end()), "bytes",
                 "largest output of one Down (wrap-around included)"});

    // The idle figures are differences between readings taken just before and just after the wait,
    // with no key sent between them.
    constexpr int IdleMs = 5000;
    double cpuBefore = CpuMs(term.Pid());
    double exactBefore = SchedulerCpuMs(term.Pid());
    long wakeupsBefore = StatusKb(term.Pid(), "voluntary_ctxt_switches");
    uint64_t bytesBefore = term.BytesReceived();
    // The condition is never true, so the wait lasts its full 5 s.
    term.WaitUntil([] { return false; }, IdleMs);  // reads the pty all along
    double cpuAfter = CpuMs(term.Pid());
    double exactAfter = SchedulerCpuMs(term.Pid());
    long wakeupsAfter = StatusKb(term.Pid(), "voluntary_ctxt_switches");
    // The scheduler's nanosecond account is preferred, since an idle program may use less than one
    // clock tick in 5 s. Both readings must have succeeded, as a -1 in the subtraction would pass
    // for a real figure.
    if (exactBefore >= 0 && exactAfter >= 0) {
        PrintFigure({"idle_cpu", exactAfter - exactBefore, "ms", "CPU time used in 5 s waiting in the main menu"});
        // Both times are in milliseconds: 25 ms of CPU time in 5000 ms is 0.5 %.
        PrintFigure({"idle_cpu_share", (exactAfter - exactBefore) / IdleMs * 100, "%", "the same as a share of one core"});
    } else if (cpuBefore >= 0 && cpuAfter >= 0) {
        PrintFigure({"idle_cpu", cpuAfter - cpuBefore, "ms", "CPU time used in 5 s waiting in the main menu (10 ms ticks)"});
        PrintFigure({"idle_cpu_share", (cpuAfter - cpuBefore) / IdleMs * 100, "%", "the same as a share of one core"});
    } else {
        PrintMissing("idle_cpu", "ms", "no /proc/<pid>/stat");
    }
    if (wakeupsBefore >= 0 && wakeupsAfter >= 0)
        PrintFigure({"idle_wakeups", static_cast<double>(wakeupsAfter - wakeupsBefore), "wakeups",
                     "times the program went to sleep and woke in those 5 s"});
    PrintFigure({"idle_bytes", static_cast<double>(term.BytesReceived() - bytesBefore), "bytes",
                 "terminal output in those 5 s"});

    // Read while the program still runs, because its /proc entry goes away with it. VmHWM is a
    // high-water mark, so it covers start-up as well as the menu.
    long hwm = StatusKb(term.Pid(), "VmHWM");
    long exe = StatusKb(term.Pid(), "VmExe");
    if (hwm >= 0) PrintFigure({"peak_memory", static_cast<double>(hwm), "KiB", "VmHWM in the main menu after the moves"});
    if (exe >= 0) PrintFigure({"code_size", static_cast<double>(exe), "KiB", "VmExe: the program's mapped code"});
    term.SendKey(PtyKey::Escape);
    term.WaitForExit(10000);
}

// Each Escape ends the program, so every sample needs a new one brought to its menu; that
// preparation lies outside the measured time.
void EscapeLatency() {
    std::vector<double> latency;
    for (int run = 0; run < Runs; ++run) {
        PtyTerminal term;
        std::string why;
        if (!StartAtMainMenu(term, VornappOptions(), 30000, &why)) return PrintMissing("escape_latency", "ms", why);
        // The clock starts before the key is sent, so the sample includes the way through the
        // terminal in both directions.
        int64_t sent = PtyTerminal::NowUs();
        term.SendKey(PtyKey::Escape);
        if (!term.WaitForText("No Choice Was Made", 10000, 24))
            return PrintMissing("escape_latency", "ms", "the message did not appear");
        latency.push_back(Ms(PtyTerminal::NowUs() - sent));
        term.WaitForExit(10000);
    }
    PrintFigure({"escape_latency", Median(latency), "ms",
                 "lone Escape in the menu to \"No Choice Was Made\" on screen (median of 3)"});
    PrintFigure({"escape_latency_max", *std::max_element(latency.begin(), latency.end()), "ms", "the slowest of the 3"});
}

void BinarySize() {
    std::error_code error;
    // The error_code overload does not throw when the file cannot be examined, which lets the
    // failure be reported as a missing figure.
    auto size = std::filesystem::file_size(VornappPath(), error);
    if (error) return PrintMissing("binary_size", "KiB", error.message());
    PrintFigure({"binary_size", static_cast<double>(size) / 1024.0, "KiB", "the vornapp file as built (debug info included)"});
}

// The names here are what the command line is matched against, and they differ from the names of
// most figures: "startup" prints startup_first_frame among others. The benchmarks run in this
// order.
const Benchmark Benchmarks[] = {
    {"binary_size", BinarySize},
    {"startup", StartUp},
    {"main_menu", MainMenu},
    {"escape_latency", EscapeLatency},
};

}  // namespace

// With arguments, runs only the benchmarks named.
int main(int argc, char** argv) { return RunBenchmarks(Benchmarks, argc, argv); }
