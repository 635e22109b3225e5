// Figures of "Save Answers": how long the file takes to write once the key
// at the first prompt is in, and the system calls it costs.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <vector>

#include "answers/answers.h"
#include "appfile/application_file.h"
#include "appfile/checked_file.h"
#include "appfile/nodelist.h"
#include "console/console.h"
#include "console/headless/headless.h"
#include "figures.h"
#include "statistics.h"
#include "vornapp_session.h"

namespace {

constexpr int Timeout = 20000;

// With every answer empty the file is ".APP"; its size, found in-process.
long EmptyFileSize = -1;

long FileSize(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

// A full application: every echo chosen, every modem line, the BRE request.
void FillAnswers() {
    Answers = AnswersRecord{};
    Answers.BbsName = "The Quiet Harbor";
    Answers.FirstName = "Alex";
    Answers.LastName = "Sampleton";
    Answers.City = "Millbrook";
    Answers.State = "TX";
    Answers.ModemSpeed = "14400";
    // Characters, not one-letter literals: see GCC bug 105329 (a false -Wrestrict at -O3).
    Answers.AcceptsMail24h = Answers.SupportsV32b = Answers.SupportsV42b = Answers.SupportsMnp = 'Y';
    Answers.WantsBreGame = 'Y';
    for (std::string& choice : Answers.EchoChoices) choice = 'Y';
}

// The file steps of the save in this process, on the headless console.
void InProcess(const std::string& directory) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(directory);
    HeadlessReset();
    StartConsole();
    std::vector<double> us;
    for (int run = 0; run < 200; ++run) {
        FillAnswers();
        auto start = std::chrono::steady_clock::now();
        CheckedFile file{-1, {}, {}};
        RewriteChecked(file, ApplicationFileName());
        WriteApplicationBody(file);
        WriteNodelistEntry(file);
        CloseChecked(file);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    PrintFigure({"save_file_us", Median(us), "us",
                 "write a full application file beside the old one, flush it and rename it over, in-process (median of 200)"});
    PrintFigure({"save_file_bytes", static_cast<double>(FileSize("Alex.APP")), "bytes",
                 "size of that file: 17 echoes, all modem lines"});

    Answers = AnswersRecord{};
    CheckedFile empty{-1, {}, {}};
    RewriteChecked(empty, ApplicationFileName());
    WriteApplicationBody(empty);
    WriteNodelistEntry(empty);
    CloseChecked(empty);
    EmptyFileSize = FileSize(".APP");
    std::filesystem::current_path(previous);
}

// Runs the real program to the save's first prompt with the given options.
bool ReachSavePrompt(PtyTerminal& term, const PtyOptions& options, std::string& why) {
    if (!StartAtMainMenu(term, options, Timeout, &why)) return false;
    for (int i = 0; i < 4; ++i) term.SendKey(PtyKey::Down);
    if (!term.WaitUntil([&] { return MenuBarEntry(term) == 5; }, Timeout)) {
        why = "the bar did not reach Save Answers";
        return false;
    }
    term.SendKey(PtyKey::Enter);
    if (!term.WaitUntil([&] { return term.RowText(1).rfind("Cool......", 0) == 0 && IntroPromptShown(term); },
                        Timeout)) {
        why = "the save message and its prompt did not show";
        return false;
    }
    term.WaitForSettle(50, Timeout);
    return true;
}

// Polls until the file holds `size` bytes; the microseconds it took, or -1.
int64_t WaitForFileSize(PtyTerminal& term, const std::string& path, long size) {
    const int64_t start = PtyTerminal::NowUs();
    while (PtyTerminal::NowUs() - start < int64_t{Timeout} * 1000) {
        if (FileSize(path) == size) return PtyTerminal::NowUs() - start;
        term.Pump(1);
    }
    return -1;
}


void KeyToClosedFile() {
    std::vector<double> ms;
    for (int run = 0; run < 5; ++run) {
        const std::string directory = MakeTempDirectory();
        PtyTerminal term;
        std::string why;
        if (!ReachSavePrompt(term, VornappOptions(80, 25, directory), why))
            return PrintMissing("save_key_to_file", "ms", why);
        term.Send("x");
        const int64_t us = WaitForFileSize(term, directory + "/.APP", EmptyFileSize);
        if (us < 0) return PrintMissing("save_key_to_file", "ms", "the file never reached its full size");
        ms.push_back(static_cast<double>(us) / 1000.0);
        term.Send("x");
        term.WaitForSettle(50, Timeout);
        term.SendKey(PtyKey::Escape);
        term.WaitForExit(Timeout);
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }
    // The prompt looks for a key between its 200 ms frames and the key goes
    // in 50 ms after a frame (once the screen is quiet): about 150 ms of this
    // is the rest of that frame; the file itself takes under a millisecond.
    PrintFigure({"save_key_to_file", Median(ms), "ms",
                 "key at the save prompt to the whole file on disk, real program in a pty (median of 5)"});
}

// The real program under strace: every system call from the new file's
// open to the flush of its folder, once it has the application's name.
void SystemCalls() {
    if (access("/usr/bin/strace", X_OK) != 0) return PrintMissing("save_syscalls", "calls", "no /usr/bin/strace");
    const std::string directory = MakeTempDirectory();
    const std::string log = directory + "/strace.log";
    PtyOptions options = VornappOptions(80, 25, directory);
    options.Args = {"-f", "-qq", "-ttt", "-o", log, options.Program};
    options.Program = "/usr/bin/strace";
    PtyTerminal term;
    std::string why;
    if (!ReachSavePrompt(term, options, why)) return PrintMissing("save_syscalls", "calls", why);
    term.Send("x");
    if (WaitForFileSize(term, directory + "/.APP", EmptyFileSize) < 0)
        return PrintMissing("save_syscalls", "calls", "the file never reached its full size");
    term.WaitForSettle(100, Timeout);
    term.Send("x");
    term.WaitForSettle(50, Timeout);
    term.SendKey(PtyKey::Escape);
    term.WaitForExit(Timeout);

    std::ifstream in(log);
    const std::regex opened(R"(open(at)?\(.*"\.APP\.\d+\.tmp",.*\)\s+=\s+(\d+))");
    std::map<std::string, int> calls;
    std::string fd, line;
    bool inside = false, closed = false;
    double openedAt = 0, closedAt = 0;
    while (std::getline(in, line)) {
        std::smatch m;
        if (!inside && std::regex_search(line, m, opened)) {
            fd = m[2];
            inside = true;
            std::istringstream words(line);
            std::string pid;
            words >> pid >> openedAt;
            calls["open"]++;
            continue;
        }
        if (!inside) continue;
        // "PID name(args) = result", strace -f prefixes the pid.
        std::istringstream words(line);
        std::string pid, call;
        double at = 0;
        words >> pid >> at >> call;
        std::string name = call.substr(0, call.find('('));
        calls[name]++;
        // The file closed once it has its name; then the folder flushed.
        if (call.rfind("close(" + fd + ")", 0) == 0) closed = true;
        if (closed && name == "fsync") {
            closedAt = at;
            break;
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
    if (!inside) return PrintMissing("save_syscalls", "calls", "no open of the new .APP file in the trace");
    int total = 0;
    for (const auto& [name, count] : calls) total += count;
    PrintFigure({"save_syscalls", static_cast<double>(total), "calls",
                 "system calls from the new file's open to the folder's flush after the rename, empty answers (strace)"});
    PrintFigure({"save_write_calls", static_cast<double>(calls["write"]), "calls",
                 "of them write(): one per line of the file"});
    if (closedAt > 0)
        PrintFigure({"save_open_to_close_traced", (closedAt - openedAt) * 1e6, "us",
                     "the real program from that open to that flush, slowed by strace"});
}

}  // namespace

int main() {
    const std::string directory = MakeTempDirectory();
    InProcess(directory);
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
    KeyToClosedFile();
    SystemCalls();
}
