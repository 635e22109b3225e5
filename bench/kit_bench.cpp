// Figures of the interaction kit as a person sees it in a terminal: what the
// continue prompt costs while it animates and how long its cycle lasts, what
// one fade sends to the terminal with and without palette control and how
// long it takes, and how long the field editor's flash holds a typed key
// back. Accuracy figures are measured over intended, in %: 100 is exact.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "figures.h"
#include "statistics.h"
#include "process_stats.h"
#include "vornapp_session.h"

namespace {

constexpr int PromptWatchMs = 10000;
constexpr double PromptCycleMs = 8 * 200;        // eight pauses of 200 ms
constexpr double FlashMs = 4 * 75;               // four pauses of 75 ms between the five passes
// The first darkening step is shown at the start of the fade's first frame,
// the main screen right after the 64th step: 63 frame periods of 1/70 s.
constexpr double FadeVisibleMs = 63 * 1000.0 / 70;
constexpr int Runs = 3;

const char* const NotReady = "backend not ready: the intro's prompt did not show";

PtyOptions OptionsFor(const std::string& term) {
    PtyOptions options = VornappOptions();
    options.Term = term;
    return options;
}

// Starts vornapp and waits for the intro's continue prompt.
// Once the prompt has failed to show, the later benchmarks do not wait again.
bool promptMissing = false;

bool StartAtPrompt(PtyTerminal& term, const PtyOptions& options, std::string& why) {
    if (promptMissing) {
        why = NotReady;
        return false;
    }
    if (!term.Start(options)) {
        why = "could not start: " + term.Error();
        return false;
    }
    if (!term.WaitUntil([&] { return IntroPromptShown(term); }, 15000)) {
        why = NotReady;
        promptMissing = true;
        return false;
    }
    return true;
}

// The animated word as it stands on row 23.
std::string PromptWord(const PtyTerminal& term) { return term.Text(34, 23, 5); }

// Waits until the prompt's word changes: right after a frame is drawn the
// prompt sits in a full 200 ms pause.
bool WaitForNextFrame(PtyTerminal& term) {
    std::string word = PromptWord(term);
    return term.WaitUntil([&] { return PromptWord(term) != word; }, 2000);
}

// The prompt left alone for 10 s: the program's CPU share, the bytes it
// sends, and the length of its cycle, timed between two appearances of the
// frame that shows only once a cycle ("ENTEr").
void PromptIdle() {
    PtyTerminal term;
    std::string why;
    if (!StartAtPrompt(term, OptionsFor("xterm-256color"), why)) {
        PrintMissing("prompt_cpu_share", "%", why);
        PrintMissing("prompt_cycle_accuracy", "%", why);
        return;
    }
    std::vector<int64_t> appearances;
    bool shown = false;
    double cpuBefore = CpuMs(term.Pid());
    uint64_t bytesBefore = term.BytesReceived();
    int64_t start = PtyTerminal::NowUs();
    term.WaitUntil(
        [&] {
            bool now = PromptWord(term) == "ENTEr";
            if (now && !shown) appearances.push_back(PtyTerminal::NowUs());
            shown = now;
            return false;
        },
        PromptWatchMs);
    double elapsedMs = Ms(PtyTerminal::NowUs() - start);
    double cpuAfter = CpuMs(term.Pid());
    uint64_t bytes = term.BytesReceived() - bytesBefore;

    if (cpuBefore < 0 || cpuAfter < 0) {
        PrintMissing("prompt_cpu_share", "%", "no /proc/<pid>/stat");
    } else {
        PrintFigure({"prompt_cpu_share", (cpuAfter - cpuBefore) / elapsedMs * 100, "%",
                     "CPU of one core used while the intro's prompt animates for 10 s (clock ticks: steps of 0.1 %)"});
    }
    PrintFigure({"prompt_bytes_per_s", static_cast<double>(bytes) / elapsedMs * 1000, "bytes/s",
                 "terminal output of the animating prompt"});
    std::vector<double> cycles;
    for (size_t i = 1; i < appearances.size(); ++i) cycles.push_back(Ms(appearances[i] - appearances[i - 1]));
    if (cycles.empty()) {
        PrintMissing("prompt_cycle_accuracy", "%", "the word did not run through its frames");
    } else {
        PrintFigure({"prompt_cycle_ms", Mean(cycles), "ms",
                     "one prompt cycle, between appearances of the same frame (mean of " +
                         std::to_string(cycles.size()) + ")"});
        PrintFigure({"prompt_cycle_accuracy", Mean(cycles) / PromptCycleMs * 100, "%",
                     "prompt cycle measured over its intended 1600 ms"});
    }
    term.SendKey(PtyKey::Enter);
    WaitForMainMenu(term, 10000);
    term.SendKey(PtyKey::Escape);
    term.WaitForExit(5000);
}

struct FadeRun {
    double FadeBytes = std::nan("");   // Enter at the intro to the main menu
    double ScreenBytes = std::nan("");  // Enter at the echo list to the main menu
    double OscCount = std::nan("");     // palette changes in the fade
    double VisibleMs = std::nan("");    // first palette change to the main menu
    double KeyMs = std::nan("");        // Enter to the main menu
};

// One run of the program: the intro's fade, then the main screen drawn once
// more without a fade (from the echo list), to take the drawing's own cost
// out of the fade's figure.
bool RunFade(const std::string& termName, FadeRun& run, std::string& why) {
    PtyTerminal term;
    if (!StartAtPrompt(term, OptionsFor(termName), why)) return false;
    if (!WaitForNextFrame(term)) {
        why = "the prompt did not animate";
        return false;
    }
    size_t oscBefore = term.OscSeen().size();
    uint64_t before = term.BytesReceived();
    int64_t enter = PtyTerminal::NowUs();
    term.SendKey(PtyKey::Enter);
    int64_t firstStep = -1;
    bool menu = term.WaitUntil(
        [&] {
            if (firstStep < 0 && term.OscSeen().size() > oscBefore) firstStep = PtyTerminal::NowUs();
            return MainMenuShown(term);
        },
        10000);
    int64_t menuAt = PtyTerminal::NowUs();
    if (!menu || !WaitForMainMenu(term, 10000)) {
        why = "the main menu did not follow the intro";
        return false;
    }
    run.FadeBytes = static_cast<double>(term.BytesReceived() - before);
    run.OscCount = static_cast<double>(term.OscSeen().size() - oscBefore);
    if (firstStep >= 0) run.VisibleMs = Ms(menuAt - firstStep);
    run.KeyMs = Ms(menuAt - enter);

    term.SendKey(PtyKey::Down);
    term.SendKey(PtyKey::Enter);
    if (!term.WaitUntil([&] { return !MainMenuShown(term) && IntroPromptShown(term); }, 10000)) {
        why = "the echo list did not show";
        return false;
    }
    term.WaitUntil([] { return false; }, 300);  // the prompt into its first pause
    before = term.BytesReceived();
    term.SendKey(PtyKey::Enter);
    if (!WaitForMainMenu(term, 10000)) {
        why = "the main menu did not follow the echo list";
        return false;
    }
    run.ScreenBytes = static_cast<double>(term.BytesReceived() - before);
    term.SendKey(PtyKey::Escape);
    term.WaitForExit(5000);
    return true;
}

// Bytes of one fade: from Enter at the intro's prompt until the main menu
// waits, minus the same main screen drawn over the echo list.
void FadeOutput(const std::string& termName, const std::string& path) {
    std::vector<double> fade, screen, osc, visible, key;
    for (int i = 0; i < Runs; ++i) {
        FadeRun run;
        std::string why;
        if (!RunFade(termName, run, why)) return PrintMissing("fade_bytes_" + path, "bytes", why);
        fade.push_back(run.FadeBytes);
        screen.push_back(run.ScreenBytes);
        osc.push_back(run.OscCount);
        if (!std::isnan(run.VisibleMs)) visible.push_back(run.VisibleMs);
        key.push_back(run.KeyMs);
    }
    PrintFigure({"fade_bytes_" + path, Median(fade) - Median(screen), "bytes",
                 "one fade, TERM=" + termName + ", without the main screen's drawing (median of 3)"});
    PrintFigure({"fade_main_screen_bytes_" + path, Median(screen), "bytes",
                 "the main screen's drawing taken out of that figure"});
    PrintFigure({"fade_palette_changes_" + path, Median(osc), "OSC 4",
                 "palette entries sent to the terminal by one fade and its reset"});
    if (path == "palette") {
        if (visible.empty()) return PrintMissing("fade_accuracy", "%", "no palette change was seen");
        PrintFigure({"fade_visible_ms", Median(visible), "ms",
                     "first palette step to the main screen (median of 3)"});
        PrintFigure({"fade_accuracy", Median(visible) / FadeVisibleMs * 100, "%",
                     "that time over its intended 63 frames of 1/70 s (900 ms)"});
        // The key is sent right after a frame of the prompt, so it waits out
        // the prompt's 200 ms pause before the fade begins.
        PrintFigure({"fade_key_to_menu_ms", Median(key), "ms",
                     "Enter just after a prompt frame to the main screen: pause, fade, reset (median of 3)"});
    }
}

void FadePalette() { FadeOutput("xterm-256color", "palette"); }
void FadeRedraw() { FadeOutput("tmux-256color", "redraw"); }

// The field flash: once the first fill cell of a field turns light grey (the
// flash's first pass) a letter is typed at once; it echoes when the key loop
// starts, after the four 75 ms pauses. Taken on the form's first five fields.
void FieldFlash() {
    PtyTerminal term;
    std::string why;
    if (!StartAtPrompt(term, OptionsFor("xterm-256color"), why)) return PrintMissing("flash_accuracy", "%", why);
    term.SendKey(PtyKey::Enter);
    if (!WaitForMainMenu(term, 10000)) return PrintMissing("flash_accuracy", "%", "the main menu did not show");
    term.SendKey(PtyKey::Enter);  // Apply

    struct FieldStart {
        int Column, Row;
    };
    const FieldStart fields[] = {{21, 11}, {21, 12}, {53, 12}, {21, 13}, {21, 14}};
    std::vector<double> flashes;
    for (const FieldStart& f : fields) {
        auto grey = [&] {
            PtyCell c = term.CellAt(f.Column, f.Row);
            return c.Char == U'░' && c.Foreground == 7 && c.Background == 1;
        };
        if (!term.WaitUntil(grey, 10000)) return PrintMissing("flash_accuracy", "%", "a field did not flash");
        int64_t flashStart = PtyTerminal::NowUs();
        term.Send("V");
        if (!term.WaitUntil([&] { return term.Text(f.Column, f.Row, 1) == "V"; }, 5000))
            return PrintMissing("flash_accuracy", "%", "the typed letter did not echo");
        flashes.push_back(Ms(PtyTerminal::NowUs() - flashStart));
        term.SendKey(PtyKey::Enter);
    }
    PrintFigure({"flash_ms", Median(flashes), "ms",
                 "field fill turning light grey to a letter typed then echoing (median of 5 fields)"});
    PrintFigure({"flash_accuracy", Median(flashes) / FlashMs * 100, "%", "that time over its intended 300 ms"});
}

const Benchmark Benchmarks[] = {
    {"prompt", PromptIdle},
    {"fade_palette", FadePalette},
    {"fade_redraw", FadeRedraw},
    {"flash", FieldFlash},
};

}  // namespace

// With arguments, runs only the benchmarks named.
int main(int argc, char** argv) { return RunBenchmarks(Benchmarks, argc, argv); }
