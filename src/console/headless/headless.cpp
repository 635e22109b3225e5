#include "console/headless/headless.h"

#include <cstdio>
#include <deque>

#include "console/backend.h"
#include "console/cp437.h"

std::vector<ToneEvent> HeadlessTones;
std::vector<PaletteState> HeadlessPalettes;
int HeadlessPresents = 0;

namespace {

struct ScriptedKey {
    int64_t AtUs;
    int Byte;  // -1: Ctrl-Break
};

std::deque<ScriptedKey> script;
int64_t nowUs = 0;
int64_t lastKeyUs = 0;

// A program that waits this long with no key left to come (a prompt that
// animates for ever, say) is treated as waiting for a key.
constexpr int64_t IdleLimitUs = int64_t{10} * 60 * 1000000;

// Hands over every scripted key due by `untilUs`.
void Deliver(int64_t untilUs) {
    while (!script.empty() && script.front().AtUs <= untilUs) {
        if (script.front().Byte < 0)
            SignalBreak();
        else
            PushKeyByte(static_cast<uint8_t>(script.front().Byte));
        script.pop_front();
        lastKeyUs = nowUs;
    }
}

void Schedule(int64_t atUs, int byte) {
    // Keep the script in time order; equal times keep their typing order.
    auto it = script.end();
    while (it != script.begin() && std::prev(it)->AtUs > atUs) --it;
    script.insert(it, {atUs, byte});
}

}  // namespace

void HeadlessReset() {
    UseBackend(HeadlessBackend);
    script.clear();
    nowUs = 0;
    lastKeyUs = 0;
    HeadlessTones.clear();
    HeadlessPalettes.clear();
    HeadlessPresents = 0;
}

void HeadlessType(std::string_view bytes) {
    for (char ch : bytes) Schedule(nowUs, static_cast<uint8_t>(ch));
}

void HeadlessTypeAt(int64_t atMs, std::string_view bytes) {
    for (char ch : bytes) Schedule(atMs * 1000, static_cast<uint8_t>(ch));
}

void HeadlessBreakAt(int64_t atMs) { Schedule(atMs * 1000, -1); }

std::string ExtendedKey(uint8_t scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

int64_t HeadlessNowUs() { return nowUs; }

void HeadlessAdvanceTo(int64_t atUs) {
    if (atUs <= nowUs) return;
    Deliver(atUs);
    nowUs = atUs;
}
double HeadlessNowMs() { return static_cast<double>(nowUs) / 1000.0; }
size_t HeadlessKeysLeft() { return script.size(); }

static void HeadlessStart() {}

static void HeadlessPresent() {
    ++HeadlessPresents;
    DirtyRows = 0;
    if (PaletteDirty) {
        PaletteState state;
        for (int i = 0; i < 256; ++i) state[i] = Palette[i];
        HeadlessPalettes.push_back(state);
        PaletteDirty = false;
    }
}

static int64_t HeadlessClockUs() { return nowUs; }

static void HeadlessWait(int64_t deadlineUs, bool stopOnKey) {
    if (deadlineUs >= 0 && deadlineUs < nowUs) deadlineUs = nowUs;
    if (!stopOnKey) {
        Deliver(deadlineUs);
        nowUs = deadlineUs;
        if (script.empty() && KeyQueueEmpty() && nowUs - lastKeyUs > IdleLimitUs) throw ScriptExhausted();
        return;
    }
    Deliver(nowUs);
    if (!KeyQueueEmpty()) return;
    if (!script.empty() && (deadlineUs < 0 || script.front().AtUs <= deadlineUs)) {
        nowUs = script.front().AtUs;
        Deliver(nowUs);
        return;
    }
    if (deadlineUs < 0) throw ScriptExhausted();
    nowUs = deadlineUs;
}

static void HeadlessTone(int hz) {
    if (!HeadlessTones.empty() && HeadlessTones.back().Hz == 0 && hz == 0) return;
    if (HeadlessTones.empty() && hz == 0) return;
    HeadlessTones.push_back({nowUs, hz});
}

[[noreturn]] static void HeadlessExit(int status) { throw ProgramEnded{status}; }

const ConsoleBackend HeadlessBackend = {
    HeadlessStart, HeadlessPresent, HeadlessClockUs, HeadlessWait, HeadlessTone, HeadlessExit,
};

namespace {

// Test programs that start the console before any reset still get this one.
const bool headlessChosen = (UseBackend(HeadlessBackend), true);

}  // namespace

std::string ScreenRowText(int row) {
    std::string text;
    for (int c = 0; c < ScreenColumns; ++c) text += static_cast<char>(VideoMemory[row - 1][c].Char);
    return text;
}

std::string ScreenRowTrimmed(int row) {
    std::string text = ScreenRowText(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

uint8_t AttrAt(int column, int row) { return VideoMemory[row - 1][column - 1].Attr; }
uint8_t CharAt(int column, int row) { return VideoMemory[row - 1][column - 1].Char; }

std::string Cp437ToUtf8(std::string_view bytes) {
    std::string out;
    for (char ch : bytes) AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(ch)));
    return out;
}

std::string ScreenDump() {
    std::string out;
    for (int r = 1; r <= ScreenRows; ++r) {
        char label[8];
        std::snprintf(label, sizeof label, "%02d|", r);
        out += label + Cp437ToUtf8(ScreenRowText(r)) + "|\n";
    }
    return out;
}
