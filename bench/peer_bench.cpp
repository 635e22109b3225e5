// vornapp beside dialog(1)'s --form, a widely used full-screen form program,
// in the same pty at 80x25, TERM=xterm-256color, in the same run, sessions
// taken in turn: start-up to the first frame, CPU while a field waits for a
// key, the time from a typed letter to its echo on screen, and the bytes one
// typed letter sends. dialog gets the same thirty fields as the application
// form, with their labels and widths, each at its place in the form's box.
// Beside them, the floor: cat on a raw terminal, which reads each letter and
// writes it back and does nothing else, and one write of a byte to a pty.
#include <fcntl.h>
#include <pty.h>
#include <time.h>
#include <unistd.h>

#include <poll.h>
#include <signal.h>
#include <termios.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "figures.h"
#include "statistics.h"
#include "process_stats.h"
#include "vornapp_session.h"

namespace {

constexpr int Timeout = 20000;
constexpr int Rounds = 3;
constexpr int Keys = 20;
constexpr int IdleMs = 3000;
const char* const Dialog = "/usr/bin/dialog";

// One entry of the form: its label and where it stands, and its field's
// column and width, on the screen's rows and columns.
struct FormEntry {
    const char* Label;
    int Row;
    int LabelColumn;
    int FieldColumn;
    int Width;
};

// The application form's thirty fields in order. A separator before a field
// ("-", "(", ")", "/") is that field's label; where a label and a separator
// both stand before a field they are one label. "Years" has no field of its
// own: it is a label with an empty field of no width, which cannot be edited.
const FormEntry Form[] = {
    {"BBS Name   :", 11, 9, 21, 52},
    {"First Name :", 12, 9, 21, 20},
    {"Last Name:", 12, 42, 53, 20},
    {"Address    :", 13, 9, 21, 52},
    {"City       :", 14, 9, 21, 21},
    {"State:", 14, 43, 50, 2},
    {"Zip Code:", 14, 53, 63, 5},
    {"-", 14, 68, 69, 4},
    {"Handle     :", 15, 9, 21, 21},
    {"Co-SysOp:", 15, 43, 53, 20},
    {"Voice Phone:(", 16, 9, 22, 3},
    {")", 16, 25, 26, 3},
    {"-", 16, 29, 30, 4},
    {"BBS Phone (", 16, 35, 46, 3},
    {")", 16, 49, 50, 3},
    {"-", 16, 53, 54, 4},
    {"Birthdate  :", 17, 9, 21, 2},
    {"/", 17, 23, 24, 2},
    {"/", 17, 26, 27, 2},
    {"Modem Speed:", 17, 30, 43, 5},
    {"BBS Software:", 17, 49, 63, 10},
    {"Do You Accept Mail 24 Hours A Day?", 18, 9, 44, 1},
    {"Mailer Type:", 18, 46, 59, 14},
    {"Mail Tosser Type:", 19, 9, 27, 13},
    {"Does Your Modem Support V32B?", 19, 41, 71, 1},
    {"Does Your modem support V42B?", 20, 9, 39, 1},
    {"Does Your Modem Support MNP?", 20, 41, 71, 1},
    {"How Many Users Are on your BBS?", 21, 9, 41, 6},
    {"How Long Have You Been A SysOp?", 22, 9, 41, 2},
    {"Years", 22, 43, 48, 0},
    {"Do you want in the BRE league game?", 23, 9, 45, 1},
};

// dialog's --form arguments: rows from 1 at the form's first row (row 11),
// columns from 1 at the box's first column inside its edge (column 8).
std::vector<std::string> DialogArgs() {
    std::vector<std::string> args = {"--title", "Vorn Net Application", "--form",
                                     "Fill in every field.", "0", "0", "13"};
    for (const FormEntry& e : Form) {
        const std::string y = std::to_string(e.Row - 10);
        args.insert(args.end(), {e.Label, y, std::to_string(e.LabelColumn - 7), "", y,
                                 std::to_string(e.FieldColumn - 7), std::to_string(e.Width),
                                 std::to_string(e.Width)});
    }
    return args;
}

PtyOptions DialogOptions() {
    PtyOptions options;
    options.Program = Dialog;
    options.Args = DialogArgs();
    // No user's settings: dialog's own colours and keys.
    options.Env = {{"DIALOGRC", "/nonexistent"}};
    options.WorkingDirectory = MakeTempDirectory();
    return options;
}

// What one session of a program gave.
struct Session {
    double FirstFrameMs = std::nan("");
    std::vector<double> LatencyMs;  // per key
    std::vector<double> KeyBytes;   // per key
    double KeyCpuUs = std::nan("");  // CPU per key, over all the keys
    double IdleCpuMs = std::nan("");
    double IdleWakeups = std::nan("");
    double IdleBytes = std::nan("");
};

// Types Keys letters into the field the cursor waits in, one at a time:
// each is sent once the program is quiet, and timed until the letter shows
// where the cursor stood. Then leaves the program alone for IdleMs.
bool TypeAndIdle(PtyTerminal& term, Session& s, std::string& why) {
    term.WaitForSettle(30, Timeout);
    const double typingBefore = SchedulerCpuMs(term.Pid());
    for (int i = 0; i < Keys; ++i) {
        term.WaitForSettle(30, Timeout);
        const int column = term.CursorColumn();
        const int row = term.CursorRow();
        const std::string letter(1, static_cast<char>('A' + i % 26));
        const uint64_t before = term.BytesReceived();
        const int64_t sent = PtyTerminal::NowUs();
        term.Send(letter);
        if (!term.WaitUntil([&] { return term.Text(column, row, 1) == letter; }, 5000)) {
            why = "a typed letter did not show at the cursor\n" + DescribeScreen(term);
            return false;
        }
        s.LatencyMs.push_back(Ms(PtyTerminal::NowUs() - sent));
        term.WaitForSettle(30, Timeout);
        s.KeyBytes.push_back(static_cast<double>(term.BytesReceived() - before));
    }
    const double typingAfter = SchedulerCpuMs(term.Pid());
    if (typingBefore >= 0 && typingAfter >= 0) s.KeyCpuUs = (typingAfter - typingBefore) * 1000.0 / Keys;
    const double cpuBefore = SchedulerCpuMs(term.Pid());
    const long wakeupsBefore = StatusKb(term.Pid(), "voluntary_ctxt_switches");
    const uint64_t bytesBefore = term.BytesReceived();
    term.WaitUntil([] { return false; }, IdleMs);  // reads the pty all along
    const double cpuAfter = SchedulerCpuMs(term.Pid());
    const long wakeupsAfter = StatusKb(term.Pid(), "voluntary_ctxt_switches");
    if (cpuBefore >= 0 && cpuAfter >= 0) s.IdleCpuMs = cpuAfter - cpuBefore;
    if (wakeupsBefore >= 0 && wakeupsAfter >= 0) s.IdleWakeups = static_cast<double>(wakeupsAfter - wakeupsBefore);
    s.IdleBytes = static_cast<double>(term.BytesReceived() - bytesBefore);
    return true;
}

bool WaitForFirstFrame(PtyTerminal& term, int64_t start, Session& s, std::string& why) {
    if (!term.WaitUntil([&] { return AnyText(term); }, Timeout)) {
        why = "nothing appeared on screen";
        return false;
    }
    s.FirstFrameMs = Ms(PtyTerminal::NowUs() - start);
    return true;
}

// vornapp: start, the intro, "Apply", and the first field once its flash
// is over and the cursor waits in it.
bool VornappSession(Session& s, std::string& why) {
    PtyTerminal term;
    const int64_t start = PtyTerminal::NowUs();
    if (!term.Start(VornappOptions())) {
        why = "could not start: " + term.Error();
        return false;
    }
    if (!WaitForFirstFrame(term, start, s, why) || !ReachMainMenu(term, Timeout, &why)) return false;
    term.SendKey(PtyKey::Enter);
    auto waiting = [&] {
        PtyCell c = term.CellAt(21, 11);
        return c.Char == U'░' && c.Foreground == 7 && c.Background == 1;
    };
    if (!term.WaitUntil(waiting, Timeout)) {
        why = "the form's first field did not flash";
        return false;
    }
    term.WaitForSettle(150, Timeout);  // the flash's passes are 75 ms apart
    if (term.CursorColumn() != 21 || term.CursorRow() != 11) {
        why = "the cursor does not wait in the form's first field";
        return false;
    }
    return TypeAndIdle(term, s, why);
}

// The floor: cat on the terminal switched to raw mode without echo, which
// shows each letter where the cursor stands by writing it back.
bool FloorSession(Session& s, std::string& why) {
    PtyTerminal term;
    PtyOptions options;
    options.Program = "/bin/sh";
    options.Args = {"-c", "stty raw -echo && exec cat"};
    if (!term.Start(options)) {
        why = "could not start: " + term.Error();
        return false;
    }
    if (!term.WaitUntil([&] { return (term.Modes().c_lflag & (ICANON | ECHO)) == 0; }, Timeout)) {
        why = "the terminal did not become raw for cat";
        return false;
    }
    if (!TypeAndIdle(term, s, why)) return false;
    term.SendSignal(SIGTERM);
    term.WaitForExit(5000);
    return true;
}

// CPU time of one write of one byte to a pty, from the thread's own clock
// over many writes (the pty drained between batches).
double PtyWriteUs() {
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return std::nan("");
    termios modes{};
    tcgetattr(slave, &modes);
    cfmakeraw(&modes);
    tcsetattr(slave, TCSANOW, &modes);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    constexpr int Batches = 200, PerBatch = 500;
    auto threadNs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
    };
    std::vector<double> perWrite;
    char drain[4096];
    for (int batch = 0; batch < Batches; ++batch) {
        double before = threadNs();
        for (int i = 0; i < PerBatch; ++i)
            if (write(slave, "A", 1) != 1) break;
        perWrite.push_back((threadNs() - before) / PerBatch / 1000.0);
        for (int got = 0; got < PerBatch;) {
            ssize_t n = read(master, drain, sizeof drain);
            if (n > 0) {
                got += static_cast<int>(n);
            } else if (n < 0 && errno == EAGAIN) {
                pollfd fd{master, POLLIN, 0};
                if (poll(&fd, 1, 1000) <= 0) break;
            } else {
                break;
            }
        }
    }
    close(slave);
    close(master);
    return Median(perWrite);
}

// dialog: start, and the form drawn whole with the cursor in its first field.
bool DialogSession(Session& s, std::string& why) {
    PtyTerminal term;
    const int64_t start = PtyTerminal::NowUs();
    if (!term.Start(DialogOptions())) {
        why = "could not start: " + term.Error();
        return false;
    }
    if (!WaitForFirstFrame(term, start, s, why)) return false;
    if (!term.WaitForText("Do you want in the BRE league game?", Timeout) || !term.WaitForSettle(100, Timeout)) {
        why = "the form did not show whole\n" + DescribeScreen(term);
        return false;
    }
    if (!TypeAndIdle(term, s, why)) return false;
    term.SendKey(PtyKey::Escape);
    term.WaitForExit(5000);
    return true;
}

struct Totals {
    std::vector<double> FirstFrameMs, LatencyMs, KeyBytes, KeyCpuUs, IdleCpuMs, IdleWakeups, IdleBytes;
    void Add(const Session& s) {
        FirstFrameMs.push_back(s.FirstFrameMs);
        LatencyMs.insert(LatencyMs.end(), s.LatencyMs.begin(), s.LatencyMs.end());
        KeyBytes.insert(KeyBytes.end(), s.KeyBytes.begin(), s.KeyBytes.end());
        if (!std::isnan(s.KeyCpuUs)) KeyCpuUs.push_back(s.KeyCpuUs);
        if (!std::isnan(s.IdleCpuMs)) IdleCpuMs.push_back(s.IdleCpuMs);
        if (!std::isnan(s.IdleWakeups)) IdleWakeups.push_back(s.IdleWakeups);
        IdleBytes.push_back(s.IdleBytes);
    }
};

void PrintProgram(const std::string& prefix, const std::string& who, const Totals& t) {
    const std::string sessions = std::to_string(t.FirstFrameMs.size());
    const std::string keys = std::to_string(t.LatencyMs.size());
    PrintFigure({prefix + "first_frame", Median(t.FirstFrameMs), "ms",
                 who + ": start to the first text on screen (median of " + sessions + ")"});
    PrintFigure({prefix + "key_latency", Median(t.LatencyMs), "ms",
                 who + ": a letter typed into a waiting field until it shows (median of " + keys + ")"});
    PrintFigure({prefix + "key_latency_max", Max(t.LatencyMs), "ms", who + ": the slowest of those keys"});
    PrintFigure({prefix + "key_bytes", Median(t.KeyBytes), "bytes",
                 who + ": terminal output for one typed letter (median of " + keys + ")"});
    PrintFigure({prefix + "key_bytes_max", Max(t.KeyBytes), "bytes", who + ": the largest output of one letter"});
    PrintFigure({prefix + "key_cpu", Median(t.KeyCpuUs), "us",
                 who + ": CPU time per typed letter (scheduler's ns account, median of " + sessions + " sessions)"});
    PrintFigure({prefix + "field_idle_cpu", Median(t.IdleCpuMs), "ms",
                 who + ": CPU time used in 3 s waiting in a field (scheduler's ns account, median of " + sessions + ")"});
    PrintFigure({prefix + "field_idle_wakeups", Median(t.IdleWakeups), "wakeups",
                 who + ": times it slept and woke in those 3 s (median)"});
    PrintFigure({prefix + "field_idle_bytes", Median(t.IdleBytes), "bytes", who + ": terminal output in those 3 s (median)"});
}

// vornapp's figure over dialog's; n/a when dialog's is zero.
void PrintRatio(const std::string& name, double ours, double theirs, const std::string& what) {
    if (std::isnan(ours) || std::isnan(theirs)) return PrintMissing(name, "x", "a figure is missing");
    if (theirs == 0 && ours == 0)
        return PrintFigure({name, std::nan(""), "x", what + ": both 0, no ratio"});
    if (theirs == 0) {
        char ourFigure[32];
        std::snprintf(ourFigure, sizeof ourFigure, "%g", ours);
        PrintMissing(name, "x", what + ": dialog's figure is 0, vornapp's " + ourFigure);
        return;
    }
    PrintFigure({name, ours / theirs, "x", what + ", vornapp over dialog"});
}

void SideBySide() {
    if (access(Dialog, X_OK) != 0) return PrintMissing("peer_key_latency_ratio", "x", "no /usr/bin/dialog");
    Totals vornapp, dialog, floor;
    for (int round = 0; round < Rounds; ++round) {
        Session ours, theirs, least;
        std::string why;
        if (!VornappSession(ours, why)) return PrintMissing("form_key_latency", "ms", why);
        if (!DialogSession(theirs, why)) return PrintMissing("dialog_key_latency", "ms", why);
        if (!FloorSession(least, why)) return PrintMissing("floor_key_latency", "ms", why);
        vornapp.Add(ours);
        dialog.Add(theirs);
        floor.Add(least);
    }
    PrintProgram("form_", "vornapp's form", vornapp);
    PrintProgram("dialog_", "dialog --form", dialog);
    PrintFigure({"floor_key_latency", Median(floor.LatencyMs), "ms",
                 "cat on a raw terminal: a letter typed until it shows (median of " +
                     std::to_string(floor.LatencyMs.size()) + ")"});
    PrintFigure({"floor_key_bytes", Median(floor.KeyBytes), "bytes", "cat: terminal output for one typed letter"});
    PrintFigure({"floor_key_cpu", Median(floor.KeyCpuUs), "us",
                 "cat: CPU time per typed letter, a read and a write (scheduler's ns account, median of " +
                     std::to_string(floor.KeyCpuUs.size()) + " sessions)"});
    PrintFigure({"pty_write_1byte_cpu", PtyWriteUs(), "us",
                 "CPU time of one write() of one byte to a pty, in-process (median of 200 batches of 500)"});
    PrintRatio("peer_first_frame_ratio", Median(vornapp.FirstFrameMs), Median(dialog.FirstFrameMs),
               "start to the first frame");
    PrintRatio("peer_key_latency_ratio", Median(vornapp.LatencyMs), Median(dialog.LatencyMs), "key to screen");
    PrintRatio("peer_key_bytes_ratio", Median(vornapp.KeyBytes), Median(dialog.KeyBytes), "bytes per typed letter");
    PrintRatio("peer_key_cpu_ratio", Median(vornapp.KeyCpuUs), Median(dialog.KeyCpuUs), "CPU per typed letter");
    PrintRatio("peer_field_idle_cpu_ratio", Median(vornapp.IdleCpuMs), Median(dialog.IdleCpuMs),
               "CPU while a field waits");
    if (!std::isnan(Median(vornapp.KeyCpuUs)) && !std::isnan(Median(floor.KeyCpuUs)) && Median(floor.KeyCpuUs) > 0)
        PrintFigure({"form_key_cpu_over_floor", Median(vornapp.KeyCpuUs) / Median(floor.KeyCpuUs), "x",
                     "CPU per typed letter, vornapp's form over cat's"});
}

std::string Hex(const std::string& bytes) {
    std::string text;
    char two[4];
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02x ", c);
        text += two;
    }
    if (!text.empty()) text.pop_back();
    return text;
}

// The bytes vornapp sends for one bar move in the main menu and for one
// letter typed into the form's first field, in hex.
void ShowBytes() {
    PtyTerminal term;
    std::string why;
    if (!StartAtMainMenu(term, VornappOptions(), Timeout, &why)) {
        std::printf("the main menu did not come: %s\n", why.c_str());
        return;
    }
    term.WaitForSettle(150, Timeout);
    term.ClearOutput();
    term.SendKey(PtyKey::Down);
    term.WaitUntil([&] { return MenuBarEntry(term) == 2; }, Timeout);
    term.WaitForSettle(100, Timeout);
    std::printf("bar move (Down, entry 1 to 2), %zu bytes:\n%s\n", term.Output().size(), Hex(term.Output()).c_str());
    term.SendKey(PtyKey::Up);
    term.WaitUntil([&] { return MenuBarEntry(term) == 1; }, Timeout);
    term.SendKey(PtyKey::Enter);
    term.WaitUntil([&] { return term.CellAt(21, 11).Char == U'░' && term.CellAt(21, 11).Background == 1; }, Timeout);
    term.WaitForSettle(150, Timeout);
    for (const char* letter : {"A", "B"}) {
        term.ClearOutput();
        term.Send(letter);
        term.WaitUntil([&] { return term.Text(term.CursorColumn() - 1, term.CursorRow(), 1) == letter; }, Timeout);
        term.WaitForSettle(30, Timeout);
        std::printf("typed letter %s, %zu bytes:\n%s\n", letter, term.Output().size(), Hex(term.Output()).c_str());
    }
}

// The dialog form as it shows, for checking its layout by eye.
void ShowDialogForm() {
    PtyTerminal term;
    if (!term.Start(DialogOptions())) return;
    term.WaitForText("Do you want in the BRE league game?", Timeout);
    term.WaitForSettle(200, Timeout);
    std::printf("%s\n", DescribeScreen(term).c_str());
    term.SendKey(PtyKey::Escape);
    term.WaitForExit(5000);
}

}  // namespace

// "show" prints the dialog form's screen instead of measuring; "bytes" the
// bytes of one bar move and of typed letters, in hex.
int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "show") == 0) {
        ShowDialogForm();
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "bytes") == 0) {
        ShowBytes();
        return 0;
    }
    SideBySide();
    return 0;
}
