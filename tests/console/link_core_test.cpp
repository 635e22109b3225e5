// The ANSI-BBS link's core on a scripted transport and the virtual clock:
// what it sends to a CTerm in a fade, a lone Escape's wait, a slow link, a
// link that stops reading and a caller who hangs up, told by what the link
// sends and how often it wakes.
#include <gtest/gtest.h>

#include <map>

#include "ansi_model_terminal.h"
#include "console/ansi/cterm_detect.h"
#include "console/colour_quantise.h"
#include "console/console.h"
#include "console/link_script.h"
#include "console/vga_palette.h"
#include "screens/intro.h"
#include "screens/main_screen.h"

namespace {

constexpr int64_t EnterAtUs = 1000000;  // Enter at the intro's prompt

struct IntroRun {
    int64_t DoneUs = -1;  // the intro's fade over, the screen reset
    int Status = -1;      // the program ended with this status
};

void DrawMenuScreen() { DrawMainScreen(); }

// The intro and its fade, Enter pressed at its prompt, then `after` drawn.
IntroRun RunIntro(LinkScript& script, bool cterm, const AnsiLinkSettings& settings = {},
                  void (*after)() = DrawMenuScreen) {
    if (cterm) script.Input.push_front({0, ScriptedCtermAnswer});
    script.Input.push_back({EnterAtUs, "\r"});
    UseScriptedLink(script, settings);
    IntroRun run;
    try {
        StartConsole();
        ShowIntro(1, 15);
        run.DoneUs = HeadlessNowUs();
        after();
        Pause(0);  // the screen after the fade is sent
    } catch (const ProgramEnded& ended) {
        run.Status = ended.Status;
        run.DoneUs = HeadlessNowUs();
    }
    EndScriptedLink();
    return run;
}

int Rgb(DacEntry e) { return (DacTo8Bit(e.Red) << 16) | (DacTo8Bit(e.Green) << 8) | DacTo8Bit(e.Blue); }

// The palette entries of an OSC 4 string ("4;n;rgb:rr/gg/bb;..."): entry, value.
std::vector<std::pair<int, int>> OscEntries(const std::string& osc) {
    std::vector<std::pair<int, int>> entries;
    size_t at = 2;  // past "4;"
    while (at < osc.size()) {
        size_t semi = osc.find(';', at);
        int entry = std::stoi(osc.substr(at, semi - at));
        size_t rgb = semi + 5;  // past ";rgb:"
        int r = std::stoi(osc.substr(rgb, 2), nullptr, 16), g = std::stoi(osc.substr(rgb + 3, 2), nullptr, 16),
            b = std::stoi(osc.substr(rgb + 6, 2), nullptr, 16);
        entries.push_back({entry, (r << 16) | (g << 8) | b});
        at = rgb + 9;
        if (at < osc.size() && osc[at] == ';') ++at;
    }
    return entries;
}

}  // namespace

// Each step of a fade sends only the entries of colours on the screen whose
// value changed; every colour a cell shows is the program's in that frame.
TEST(LinkCore, AFadeOnACtermSendsOnlyTheChangedColoursOnTheScreen) {
    LinkScript script;
    script.Capacity = 1 << 20;
    ModelTerminal model;
    ModelReset(model, WrapRule::AtOnce);
    model.ScrollUpCommand = true;  // a CTerm
    model.Cterm = true;
    std::map<int, int> lastSent;
    int wrongFrames = 0, repeats = 0;
    size_t fadeOscBytes = 0;
    script.OnWrite = [&](const std::string& chunk) {
        size_t before = model.Oscs.size();
        ModelFeed(model, chunk);
        if (chunk.find("\033[6n") != std::string::npos) return;  // the questions, before any frame
        for (size_t i = before; i < model.Oscs.size(); ++i) {
            if (model.Oscs[i].rfind("4;", 0) != 0) continue;
            if (HeadlessNowUs() >= EnterAtUs) fadeOscBytes += model.Oscs[i].size() + 4;  // ESC ] and ESC backslash
            for (auto [entry, value] : OscEntries(model.Oscs[i])) {
                if (lastSent.count(entry) && lastSent[entry] == value) ++repeats;
                lastSent[entry] = value;
            }
        }
        // A frame is sent whole here (the link takes everything): every
        // colour on the model's screen is the program's now.
        for (const auto& row : model.Cells)
            for (const Cell& cell : row) {
                int bg = (cell.Attr >> 4) & 7, fg = cell.Attr & 15;
                bool glyph = cell.Char != ' ' && cell.Char != 0 && fg != bg;
                for (int pc : {bg, glyph ? fg : bg})
                    if (ModelPaletteColour(model, AnsiColour(pc)) != Rgb(Palette[TextColourDacIndex[pc]])) {
                        ++wrongFrames;
                        return;
                    }
            }
    };
    IntroRun run = RunIntro(script, true);
    EXPECT_EQ(run.Status, -1);
    EXPECT_EQ(wrongFrames, 0);
    EXPECT_EQ(repeats, 0) << "an entry sent again with the value it has";
    EXPECT_GT(fadeOscBytes, 0u);
    EXPECT_LE(fadeOscBytes, 5000u) << "the intro's fade in OSC 4";
    EXPECT_TRUE(model.Problems.empty()) << model.Problems.front();
}

// The fade takes its time on any link: on a slow one frames are dropped,
// never the fade's length; the last, black frame always goes out.
TEST(LinkCore, ASlowLinkDropsFramesNotTime) {
    LinkScript fast;
    fast.Capacity = 1 << 20;
    IntroRun onFast = RunIntro(fast, true);
    LinkScript slow;
    slow.BytesPerSecond = 960;
    IntroRun onSlow = RunIntro(slow, true);
    EXPECT_EQ(onSlow.DoneUs, onFast.DoneUs);
    EXPECT_LT(slow.AllSent.size(), fast.AllSent.size()) << "frames dropped";
    EXPECT_LE(slow.MostHeld, 4096);
    // Looking again every 20 ms while a frame is owed, not spinning.
    EXPECT_LE(slow.WaitsNotSlept, 5);
    EXPECT_LT(slow.Waits, 2 * static_cast<int>(onSlow.DoneUs / 20000) + 200);
}

// A caller who stops reading holds the door up nowhere: the output waits in
// the program, the intro keeps its time, and a hang-up then ends the door.
TEST(LinkCore, ALinkThatStopsReadingThenHangsUp) {
    LinkScript fast;
    fast.Capacity = 1 << 20;
    IntroRun onFast = RunIntro(fast, false);
    LinkScript stuck;
    stuck.StopReadingUs = 700000;
    stuck.Capacity = 2048;
    stuck.HangUpUs = 5000000;
    IntroRun run = RunIntro(stuck, false);
    EXPECT_EQ(run.Status, -1);
    EXPECT_EQ(run.DoneUs, onFast.DoneUs);
    EXPECT_LE(stuck.WaitsNotSlept, 5);
    EXPECT_LT(stuck.Waits, 2 * static_cast<int>(onFast.DoneUs / 20000) + 200);
}

TEST(LinkCore, AHangUpEndsTheDoorAtOnceWith129) {
    LinkScript script;
    script.HangUpUs = 800000;  // at the intro's animated prompt
    IntroRun run = RunIntro(script, true);
    EXPECT_EQ(run.Status, 129);
    EXPECT_GE(run.DoneUs, 800000);
    EXPECT_LT(run.DoneUs, 800000 + 50000);
    EXPECT_LE(script.WaitsNotSlept, 3);
}

// ESCDELAY's wait: an arrow key that arrives split by 120 ms is an arrow
// with a wait of 200 ms, a lone Escape (then two letters) with the 50 ms one.
TEST(LinkCore, TheLoneEscapeWaitIsTheLinksSetting) {
    struct Case {
        const char* Name;
        int64_t WaitUs;
        std::string Keys;
    };
    const Case cases[] = {
        {"ESCDELAY=200", 200000, std::string("\0\x50", 2)},
        {"the default", AnsiEscapeWaitUs, "\x1b[B"},
    };
    for (const Case& c : cases) {
        LinkScript script;
        script.Input.push_back({600000, "\033"});
        script.Input.push_back({720000, "[B"});
        AnsiLinkSettings settings;
        settings.EscapeWaitUs = c.WaitUs;
        UseScriptedLink(script, settings);
        StartConsole();
        std::string keys;
        Pause(1000);
        while (KeyWaiting()) keys += static_cast<char>(GetKey());
        EndScriptedLink();
        EXPECT_EQ(keys, c.Keys) << c.Name;
    }
}

TEST(LinkCore, EscDelayIsReadAsMilliseconds) {
    struct Case {
        const char* Text;
        int64_t WaitUs;
    };
    const Case cases[] = {
        {"120", 120000}, {"1", 1000},      {"10000", 10000000}, {nullptr, AnsiEscapeWaitUs},
        {"", AnsiEscapeWaitUs}, {"0", AnsiEscapeWaitUs}, {"10001", AnsiEscapeWaitUs},
        {"-5", AnsiEscapeWaitUs}, {"12ms", AnsiEscapeWaitUs}, {"99999999999999999999", AnsiEscapeWaitUs},
    };
    for (const Case& c : cases) EXPECT_EQ(AnsiEscapeWaitFromText(c.Text), c.WaitUs) << (c.Text ? c.Text : "(unset)");
}

// A fade's end brings the colours back with a new screen (here one in a
// colour the fade darkened): the faded screen is cleared first, then the
// palette restored, then the new screen drawn.
TEST(LinkCore, AFadesEndClearsBeforeThePaletteComesBack) {
    LinkScript script;
    script.Capacity = 1 << 20;
    std::map<int, int> lastSent;
    int restores = 0, wrongOrder = 0;
    script.OnWrite = [&](const std::string& chunk) {
        bool brighter = false;
        for (size_t at = chunk.find("\033]4;"); at != std::string::npos; at = chunk.find("\033]4;", at + 1)) {
            size_t end = chunk.find("\033\\", at);
            for (auto [entry, value] : OscEntries(chunk.substr(at + 2, end - at - 2))) {
                if (lastSent.count(entry) && value > lastSent[entry]) brighter = true;
                lastSent[entry] = value;
            }
        }
        if (!brighter || HeadlessNowUs() < EnterAtUs) return;
        ++restores;
        size_t clear = chunk.find("\033[2J"), palette = chunk.find("\033]4;");
        if (clear == std::string::npos || clear > palette) ++wrongOrder;
    };
    IntroRun run = RunIntro(script, true, {}, [] {
        DrawMainScreen();
        SetForeground(15);
        MoveCursor(30, 2);
        PutText(IntroLabel);
    });
    EXPECT_EQ(run.Status, -1);
    EXPECT_EQ(restores, 1) << "the fade's end";
    EXPECT_EQ(wrongOrder, 0);
}

// A key typed ahead (here during a pause) is taken only after the screen
// the program made before it reached the caller.
TEST(LinkCore, AFrameCompletedBeforeATypedAheadKeyIsSentFirst) {
    LinkScript script;
    script.Input.push_back({600000, "\r"});
    UseScriptedLink(script);
    StartConsole();
    Pause(500);  // the Enter arrives meanwhile
    PutText("The main menu");
    size_t sentBefore = 0;
    ASSERT_TRUE(KeyWaiting());
    EXPECT_NE(script.AllSent.find("The main menu"), std::string::npos) << "shown before the key is looked at";
    sentBefore = script.AllSent.size();
    EXPECT_EQ(GetKey(), '\r') << "the key itself stays typed ahead";
    EXPECT_EQ(script.AllSent.size(), sentBefore) << "nothing new to show";
    ClearScreen();
    PutText("The form");
    Pause(10);
    EndScriptedLink();
    EXPECT_LT(script.AllSent.find("The main menu"), script.AllSent.find("The form"));
}
