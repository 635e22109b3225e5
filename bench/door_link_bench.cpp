// Figures of the door on its caller's link, all from the real program
// through a socket to a CTerm: the typical run's wall time on a link that
// carries 960 bytes a second (a 9600 bit/s modem line) beside one as fast
// as the machine, the bytes of the whole run and of the intro's fade (its
// OSC 4 palette changes), the bytes of a typed letter and of a bar move,
// the most output ever waiting in the slow link, the intro's fade on both,
// and how soon the door ends when the caller hangs up. Bytes are counted as
// they come over the link.
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bbs_client.h"
#include "door_typical_run.h"
#include "figures.h"
#include "statistics.h"
#include "vornapp_session.h"

namespace {

constexpr int Timeout = 120000;
constexpr int Rounds = 2;
constexpr int SlowBytesPerSecond = 960;
constexpr int HangUps = 3;

struct RunFigures {
    bool Done = false;
    std::string Why;
    double WallMs = 0;
    double Bytes = 0;
    double FadeOscBytes = 0;
    int MostQueued = 0;
};

// The bytes of the OSC 4 strings (ESC ] 4 ; ... ESC \) in `output`.
double Osc4Bytes(const std::string& output) {
    double bytes = 0;
    for (size_t at = output.find("\033]4;"); at != std::string::npos; at = output.find("\033]4;", at + 1)) {
        size_t end = output.find("\033\\", at);
        if (end == std::string::npos) break;
        bytes += static_cast<double>(end + 2 - at);
    }
    return bytes;
}

void TypicalRun(int bytesPerSecond, RunFigures& figures) {
    BbsOptions options;
    options.Directory = MakeTempDirectory();
    options.Cterm = true;
    options.BytesPerSecond = bytesPerSecond;
    options.DropFile = DoorDropFile(2, options.SocketFd);
    BbsClient client;
    int64_t start = PtyTerminal::NowUs();
    if (!client.Start(options)) {
        figures.Why = "could not start";
        return;
    }
    DoorRunRecord record;
    figures.Done = DriveTypicalRun(client, options.Directory + "/42/Alex.APP", record, Timeout);
    figures.WallMs = static_cast<double>(PtyTerminal::NowUs() - start) / 1000.0;
    figures.Why = record.Failure;
    figures.Bytes = static_cast<double>(client.BytesReceived());
    figures.FadeOscBytes = Osc4Bytes(record.FadeOutput);
    figures.MostQueued = client.MostQueued();
}

// What one key costs on the link: bar moves in the main menu and letters
// typed into a field that already has one (the first letter flashes the
// field), each once the screen has settled.
struct KeyBytes {
    std::vector<double> BarMoves, Letters;
    std::string Why;
};

KeyBytes MeasureKeys() {
    KeyBytes k;
    BbsOptions options;
    options.Directory = MakeTempDirectory();
    options.Cterm = true;
    options.DropFile = DoorDropFile(2, options.SocketFd);
    BbsClient client;
    if (!client.Start(options) || !client.WaitUntil([&] { return IntroPromptShown(client); }, Timeout)) {
        k.Why = "no intro";
        return k;
    }
    client.WaitForSettle(150, Timeout);
    client.Send("\r");
    if (!WaitForMainMenu(client, Timeout)) {
        k.Why = "no main menu";
        return k;
    }
    client.WaitForSettle(300, Timeout);
    for (int move = 0; move < 6; ++move) {
        uint64_t before = client.BytesReceived();
        int next = MenuBarEntry(client) % 6 + 1;
        SendDown(client);
        if (!client.WaitUntil([&] { return MenuBarEntry(client) == next; }, Timeout)) break;
        client.WaitForSettle(150, Timeout);
        k.BarMoves.push_back(static_cast<double>(client.BytesReceived() - before));
    }
    while (MenuBarEntry(client) != 1) {
        SendDown(client);
        client.WaitForSettle(150, Timeout);
    }
    client.Send("\r");
    if (!client.WaitForText("BBS Name   :", Timeout)) {
        k.Why = "no form";
        return k;
    }
    client.WaitForSettle(300, Timeout);
    client.Send("T");
    client.WaitForSettle(500, Timeout);  // the field's flash
    for (char letter : std::string("he Harbor")) {
        uint64_t before = client.BytesReceived();
        client.Send(std::string(1, letter));
        client.WaitForSettle(150, Timeout);
        k.Letters.push_back(static_cast<double>(client.BytesReceived() - before));
    }
    client.CloseLink();
    client.WaitForExit(5000);
    return k;
}

// Enter at the intro's prompt to the main menu waiting.
double FadeMs(int bytesPerSecond) {
    BbsOptions options;
    options.Directory = MakeTempDirectory();
    options.Cterm = true;
    options.BytesPerSecond = bytesPerSecond;
    options.DropFile = DoorDropFile(2, options.SocketFd);
    BbsClient client;
    if (!client.Start(options)) return std::nan("");
    if (!client.WaitUntil([&] { return IntroPromptShown(client); }, Timeout)) return std::nan("");
    client.WaitForSettle(150, Timeout);
    int64_t start = PtyTerminal::NowUs();
    client.Send("\r");
    if (!client.WaitUntil([&] { return MainMenuShown(client); }, Timeout)) return std::nan("");
    return static_cast<double>(PtyTerminal::NowUs() - start) / 1000.0;
}

// The caller hangs up in the form (or in the fade); how long until the
// door has ended.
double HangUpMs(bool inFade) {
    BbsOptions options;
    options.Directory = MakeTempDirectory();
    options.Cterm = true;
    options.DropFile = DoorDropFile(2, options.SocketFd);
    BbsClient client;
    if (!client.Start(options)) return std::nan("");
    if (!client.WaitUntil([&] { return IntroPromptShown(client); }, Timeout)) return std::nan("");
    client.WaitForSettle(150, Timeout);
    client.Send("\r");
    if (inFade) {
        if (!client.WaitUntil([&] { return client.Output().find("\033]4;") != std::string::npos; }, Timeout))
            return std::nan("");
    } else {
        if (!WaitForMainMenu(client, Timeout)) return std::nan("");
        client.Send("\r");
        if (!client.WaitForText("BBS Name   :", Timeout)) return std::nan("");
        client.WaitForSettle(150, Timeout);
        client.Send("The Qu");
        client.WaitForSettle(100, Timeout);
    }
    int64_t start = PtyTerminal::NowUs();
    client.CloseLink();
    ExitResult end = client.WaitForExit(10000);
    if (end.TimedOut) return std::nan("");
    return static_cast<double>(PtyTerminal::NowUs() - start) / 1000.0;
}

}  // namespace

namespace {

// Progress on standard error, so that a slow step shows where it is.
void Note(const char* what) {
    static const int64_t start = PtyTerminal::NowUs();
    std::fprintf(stderr, "door_link_bench: %6.1f s %s\n", static_cast<double>(PtyTerminal::NowUs() - start) / 1e6, what);
}

}  // namespace

int main() {
    signal(SIGPIPE, SIG_IGN);
    Note("typical runs");
    std::vector<double> fast, slow, slowQueued, fastBytes, fadeOsc;
    std::string why;
    for (int round = 0; round < Rounds; ++round) {
        RunFigures f, s;
        std::thread slowRun([&] { TypicalRun(SlowBytesPerSecond, s); });
        TypicalRun(0, f);
        slowRun.join();
        if (!f.Done) why = "fast run: " + f.Why;
        if (!s.Done) why = "9600 bit/s run: " + s.Why;
        if (!f.Done || !s.Done) break;
        fast.push_back(f.WallMs);
        slow.push_back(s.WallMs);
        slowQueued.push_back(s.MostQueued);
        fastBytes.push_back(f.Bytes);
        fadeOsc.push_back(f.FadeOscBytes);
    }
    if (fast.empty() || slow.empty()) {
        std::string reason = why.substr(0, why.find('\n'));
        PrintMissing("door_run_wall_fast", "s", reason);
        PrintMissing("door_run_wall_9600", "s", reason);
    } else {
        const std::string of = " (median of " + std::to_string(fast.size()) + " runs)";
        double f = Median(fast) / 1000.0, s = Median(slow) / 1000.0;
        PrintFigure({"door_run_wall_fast", f, "s", "typical run through the door on a fast link, start to exit" + of});
        PrintFigure({"door_run_wall_9600", s, "s", "the same on a link carrying 960 bytes/s (9600 bit/s)" + of});
        PrintFigure({"door_run_wall_ratio", s / f, "x", "9600 bit/s run over fast run (goal: at most 1.4)"});
        PrintFigure({"door_run_bytes", Median(fastBytes), "bytes",
                     "everything the door sent to the CTerm in the fast run, fades included (goal: at most 40 KB)" + of});
        PrintFigure({"door_fade_osc4_bytes", Median(fadeOsc), "bytes",
                     "the intro's fade to the CTerm: its OSC 4 palette changes (goal: at most 5 KB)" + of});
        double queued = *std::max_element(slowQueued.begin(), slowQueued.end());
        PrintFigure({"door_link_queue_most", queued, "bytes", "most output ever waiting in the 9600 bit/s link"});
        PrintFigure({"door_link_queue_most_time", queued / SlowBytesPerSecond, "s",
                     "the same in seconds of that link (goal: about 1)"});
    }
    Note("keys");
    KeyBytes keys = MeasureKeys();
    if (keys.BarMoves.empty() || keys.Letters.empty()) {
        PrintMissing("door_letter_bytes", "bytes", keys.Why);
        PrintMissing("door_bar_move_bytes", "bytes", keys.Why);
    } else {
        const std::string letters = " (median of " + std::to_string(keys.Letters.size()) + ")";
        const std::string moves = " (median of " + std::to_string(keys.BarMoves.size()) + ")";
        PrintFigure({"door_letter_bytes", Median(keys.Letters), "bytes",
                     "a letter typed into a field, through the door (goal: 1)" + letters});
        PrintFigure({"door_letter_bytes_max", *std::max_element(keys.Letters.begin(), keys.Letters.end()), "bytes",
                     "the most of those letters"});
        PrintFigure({"door_bar_move_bytes", Median(keys.BarMoves), "bytes",
                     "a bar move in the main menu, through the door (goal: at most 63)" + moves});
        PrintFigure({"door_bar_move_bytes_max", *std::max_element(keys.BarMoves.begin(), keys.BarMoves.end()), "bytes",
                     "the most of those moves (the wrap-around included)"});
    }
    Note("fades");
    double fadeFast = FadeMs(0), fadeSlow = FadeMs(SlowBytesPerSecond);
    Note("hang-ups");
    PrintFigure({"door_fade_fast", fadeFast, "ms", "intro's Enter to the main menu waiting, fast link"});
    PrintFigure({"door_fade_9600", fadeSlow, "ms", "the same at 9600 bit/s: frames dropped, the fade on time"});
    std::vector<double> form, fade;
    for (int i = 0; i < HangUps; ++i) {
        form.push_back(HangUpMs(false));
        fade.push_back(HangUpMs(true));
    }
    PrintFigure({"door_hangup_form_end", *std::max_element(form.begin(), form.end()), "ms",
                 "caller hangs up in a field: the door's end, worst of " + std::to_string(HangUps) + " (goal: under 1000)"});
    PrintFigure({"door_hangup_fade_end", *std::max_element(fade.begin(), fade.end()), "ms",
                 "caller hangs up in the fade: the door's end, worst of " + std::to_string(HangUps)});
    Note("done");
    return 0;
}
