// The caller's screen on the ANSI-BBS link, on a scripted transport with a
// model terminal that answers the link's questions: what the link asks, a
// CTerm's status line hidden and given back, the notice on a screen too
// small, a terminal that never answers, a terminal that shows slowly, and
// the end's wait for the terminal and its music.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/main_menu.h"
#include "console/ansi/telnet.h"
#include "console/link_script.h"
#include "screens/intro.h"
#include "screens/main_screen.h"
#include "syncterm_fixtures.h"

namespace {

constexpr const char* Notice = "80 columns and 25 rows.";
constexpr const char* Down = "\033[B";

struct ProgramRun {
    int Status = -1;
    int64_t EndedUs = -1;
};

// The program from its start; keys as scripted; the end as the program or
// the script makes it.
ProgramRun RunProgram(LinkScript& script, const AnsiLinkSettings& settings = {}) {
    UseScriptedLink(script, settings);
    ProgramRun run;
    try {
        RunMainMenu();
    } catch (const ProgramEnded& ended) {
        run.Status = ended.Status;
    }
    run.EndedUs = HeadlessNowUs();
    EndScriptedLink();
    return run;
}

// Enter at the intro's prompt, then Escape at the menu: the program ends.
void EnterThenEscape(LinkScript& script) {
    script.Input.push_back({3000000, "\r"});
    script.Input.push_back({6000000, "\033"});
}

// Enter at the intro, then Quit from the menu (its music plays).
void EnterThenQuit(LinkScript& script) {
    script.Input.push_back({3000000, "\r"});
    for (int i = 0; i < 5; ++i) script.Input.push_back({5000000 + i * 100000, Down});
    script.Input.push_back({6000000, "\r"});
}

ModelTerminal Caller(bool cterm, int windowRows, int statusType, bool answersPosition = true) {
    ModelTerminal t;
    ModelReset(t, WrapRule::AtOnce);
    t.Cterm = cterm;
    t.ScrollUpCommand = cterm;
    t.WindowRows = windowRows;
    t.StatusType = statusType;
    t.AnswersPosition = answersPosition;
    return t;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Exchange {
    int Ms;
    bool FromDoor;
    std::string Bytes;
};

// A capture: "<ms> door|syncterm <hex>" lines, "#" lines aside.
std::vector<Exchange> ReadCapture(const std::string& name) {
    std::ifstream in(SynctermFixturePath(name));
    EXPECT_TRUE(in.good()) << SynctermFixturePath(name);
    std::vector<Exchange> all;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Exchange e;
        std::string who, hex;
        fields >> e.Ms >> who >> hex;
        e.FromDoor = who == "door";
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            e.Bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        all.push_back(e);
    }
    return all;
}

}  // namespace

// Each kind of caller's screen: what the link asks and sends, whether the
// program or the notice shows, and what the end gives back.
TEST(CallerScreen, EachTerminalIsAskedAndShownWhatFits) {
    struct Case {
        const char* Name;
        bool Cterm;
        int WindowRows;
        int StatusType;
        bool Hides;            // CSI 0 $ ~ sent
        bool TooSmall;         // the notice instead of the program
        const char* GivenBack; // sent at the end ("" none)
    };
    const Case cases[] = {
        {"SyncTERM with its status line", true, 25, 1, true, false, "\033[1$~"},
        {"a CTerm whose status line is the host's", true, 25, 2, true, false, "\033[2$~"},
        {"a CTerm without a status line", true, 25, 0, false, false, ""},
        {"a CTerm of 24 rows and no status line", true, 24, 0, true, true, ""},
        {"an 80x24 terminal", false, 24, 0, false, true, ""},
        {"an 80x25 terminal", false, 25, 0, false, false, ""},
        {"a larger terminal", false, 40, 0, false, false, ""},
    };
    for (const Case& c : cases) {
        LinkScript script;
        ModelTerminal caller = Caller(c.Cterm, c.WindowRows, c.StatusType);
        script.Caller = &caller;
        EnterThenEscape(script);
        if (c.TooSmall) script.HangUpUs = 20000000;  // the program waits for a larger screen
        ProgramRun run = RunProgram(script);
        const std::string& sent = script.AllSent;
        EXPECT_EQ(run.Status, c.TooSmall ? 129 : 0) << c.Name;
        EXPECT_EQ(Has(sent, "\033[0$~"), c.Hides) << c.Name;
        EXPECT_EQ(Has(sent, Notice), c.TooSmall) << c.Name;
        EXPECT_EQ(Has(sent, IntroLabel), !c.TooSmall) << c.Name;
        EXPECT_EQ(Has(sent, "\033P$q"), c.Cterm) << c.Name << ": settings asked of a CTerm only";
        if (*c.GivenBack != '\0') {
            EXPECT_EQ(caller.StatusTypes.back(), std::string(c.GivenBack + 2)) << c.Name;
            EXPECT_EQ(caller.StatusType, c.StatusType) << c.Name;
        } else {
            EXPECT_LE(caller.StatusTypes.size(), 1u) << c.Name << ": nothing given back";
        }
        EXPECT_EQ(caller.Scrolls, 0) << c.Name << ": a screen drawn into too few rows scrolls";
        EXPECT_TRUE(caller.Problems.empty()) << c.Name << ": " << caller.Problems.front();
        // The notice waits with a question every two seconds, not a spin.
        EXPECT_LT(script.Waits, 400) << c.Name;
    }
}

// The program shows on a 24-row CTerm once its status line is hidden: the
// menu's screen is on the caller's screen cell for cell.
TEST(CallerScreen, ACtermsHiddenStatusLineGivesTheProgramItsRows) {
    LinkScript script;
    ModelTerminal caller = Caller(true, 25, 1);
    script.Caller = &caller;
    script.Input.push_back({3000000, "\r"});
    script.Input.push_back({8000000, "\033"});
    UseScriptedLink(script);
    bool same = false;
    try {
        StartConsole();
        ShowIntro(1, 15);
        DrawMainScreen();
        Pause(100);
        same = true;
        for (int r = 0; r < ScreenRows; ++r)
            for (int col = 0; col < ScreenColumns; ++col)
                if (caller.Cells[r][col].Char != VideoMemory[r][col].Char && !(r == 24 && col == 79))
                    same = false;
    } catch (const ProgramEnded&) {
    }
    EndScriptedLink();
    EXPECT_EQ(ModelRows(caller), 25);
    EXPECT_TRUE(same);
}

// What a real SyncTERM answered, replayed: the link asks what it asked
// then, hides the status line and draws on 25 rows.
TEST(CallerScreen, SynctermsCapturedAnswersHideItsStatusLine) {
    for (const char* capture : {"start_status_line.txt", "start_status_line_9600.txt"}) {
        // What the door asked, and what came after each question (before
        // the next); what came before the first answered the BBS.
        std::vector<std::string> asked, rounds;
        std::string toTheBbs;
        for (const Exchange& e : ReadCapture(capture)) {
            if (e.FromDoor) {
                asked.push_back(e.Bytes);
                rounds.emplace_back();
            } else {
                (rounds.empty() ? toTheBbs : rounds.back()) += e.Bytes;
            }
        }
        ASSERT_EQ(asked.size(), 2u) << capture;
        LinkScript script;
        script.Input.push_back({0, toTheBbs});
        EnterThenEscape(script);
        std::vector<std::string> questions;
        script.OnWrite = [&](const std::string& chunk) {
            if (questions.size() >= rounds.size() || !Has(chunk, "\033[6n")) return;
            script.Input.push_front({HeadlessNowUs() + 20000, rounds[questions.size()]});
            questions.push_back(chunk);
        };
        ProgramRun run = RunProgram(script, AnsiLinkSettings{.Telnet = true});
        EXPECT_EQ(run.Status, 0) << capture;
        ASSERT_EQ(questions.size(), 2u) << capture;
        EXPECT_EQ(questions[0], asked[0]) << capture << ": the questions the capture answers";
        EXPECT_EQ(questions[1], asked[1]) << capture;
        EXPECT_FALSE(Has(script.AllSent, Notice)) << capture;
        EXPECT_TRUE(Has(script.AllSent, "\033[1$~")) << capture << ": its indicator back at the end";
    }
}

// SyncTERM's window-size reports as they came, in every split, among data.
TEST(CallerScreen, WindowSizeReportsAreKept) {
    struct Case {
        const char* Name;
        std::string In;
        int Columns, Rows;
        unsigned Sizes;
        int8_t Answer;
        std::string Data;
    };
    const Case cases[] = {
        {"SyncTERM's WILL and 80x24", std::string("\xff\xfb\x1f\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0", 12), 80, 24, 1, 1, ""},
        {"80x25 among keys", std::string("a\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0z", 11), 80, 25, 1, 0, "az"},
        {"a 255 doubled", std::string("\xff\xfa\x1f\x00\xff\xff\x00\x32\xff\xf0", 10), 255, 50, 1, 0, ""},
        {"a client that will not", "\xff\xfc\x1f" "x", 0, 0, 0, -1, "x"},
        {"a short report", std::string("\xff\xfa\x1f\x00\x50\xff\xf0", 7), 0, 0, 0, 0, ""},
        {"another option's report", std::string("\xff\xfa\x18\x00\x50\x00\x19\xff\xf0", 9), 0, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        for (size_t split = 0; split <= c.In.size(); ++split) {
            TelnetReceiver r;
            std::string data;
            TelnetReceive(r, std::string_view(c.In).substr(0, split), data);
            TelnetReceive(r, std::string_view(c.In).substr(split), data);
            EXPECT_EQ(r.WindowSizes, c.Sizes) << c.Name << " split at " << split;
            if (c.Sizes > 0) {
                EXPECT_EQ(r.WindowColumns, c.Columns) << c.Name;
                EXPECT_EQ(r.WindowRows, c.Rows) << c.Name;
            }
            EXPECT_EQ(r.WindowSizeAnswer, c.Answer) << c.Name;
            EXPECT_EQ(data, c.Data) << c.Name << " split at " << split;
        }
    }
}

// An 80x24 telnet caller is shown the notice until his window grows: the
// program then starts where it stood, keys kept.
TEST(CallerScreen, ATelnetCallerWhoGrowsGetsTheProgram) {
    LinkScript script;
    ModelTerminal caller = Caller(false, 24, 0);
    script.Caller = &caller;
    script.Input.push_back({10000, std::string("\xff\xfb\x1f\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0", 12)});
    script.Input.push_back({4000000, std::string("\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0", 9)});
    script.Input.push_back({4000001, "\r"});
    script.Input.push_back({9000000, "\033"});
    int64_t introAt = -1;
    script.OnWrite = [&](const std::string& chunk) {
        if (introAt < 0 && Has(chunk, IntroLabel)) introAt = HeadlessNowUs();
    };
    ProgramRun run = RunProgram(script, AnsiLinkSettings{.Telnet = true});
    caller.WindowRows = 25;
    EXPECT_EQ(run.Status, 0);
    EXPECT_TRUE(Has(script.AllSent, std::string("\xff\xfd\x1f", 3))) << "DO NAWS";
    EXPECT_TRUE(Has(script.AllSent, Notice));
    EXPECT_GE(introAt, 4000000) << "nothing drawn before the window grew";
    EXPECT_TRUE(Has(script.AllSent, "No Choice Was Made"));
    EXPECT_EQ(caller.Scrolls, 0);
}

// A terminal that never answers: the start waits its bounded time, the
// program runs as on an 80x25 one, and the end does not wait for it.
TEST(CallerScreen, ATerminalThatNeverAnswersStillGetsTheProgram) {
    LinkScript script;
    EnterThenEscape(script);
    int64_t firstFrameAt = -1;
    script.OnWrite = [&](const std::string& chunk) {
        if (firstFrameAt < 0 && Has(chunk, "\033[2J")) firstFrameAt = HeadlessNowUs();
    };
    ProgramRun run = RunProgram(script);
    EXPECT_EQ(run.Status, 0);
    EXPECT_GE(firstFrameAt, 500000);
    EXPECT_LE(firstFrameAt, 600000);
    EXPECT_FALSE(Has(script.AllSent, "\033P$q")) << "no settings asked of what is not a CTerm";
    EXPECT_LT(run.EndedUs, 6000000 + 1000000);
    EXPECT_LE(script.WaitsNotSlept, 3);
}

// At the end the link waits for the terminal to have had everything (its
// answer to a question after the last bytes) and for the music to play;
// a hang-up ends that wait at once with the program's own status.
TEST(CallerScreen, TheEndWaitsForTheTerminalAndItsMusic) {
    struct Case {
        const char* Name;
        int64_t ShowsBytesPerSecond;
        int64_t HangUpAfterQuitUs;  // -1: no hang-up
    };
    for (const Case& c : {Case{"a fast terminal", 0, -1}, Case{"a terminal that shows 960 bytes a second", 960, -1},
                          Case{"a caller who hangs up as the music plays", 960, 2000000}}) {
        LinkScript script;
        ModelTerminal caller = Caller(true, 25, 0);
        script.Caller = &caller;
        script.CallerShowsBytesPerSecond = c.ShowsBytesPerSecond;
        EnterThenQuit(script);
        int64_t lastMusicSentUs = -1, lastMusicMs = 0;
        script.OnWrite = [&](const std::string& chunk) {
            if (Has(chunk, "\033[|")) {
                lastMusicSentUs = HeadlessNowUs();
                lastMusicMs = 30;
            }
        };
        if (c.HangUpAfterQuitUs >= 0) script.HangUpUs = 6000000 + c.HangUpAfterQuitUs;
        ProgramRun run = RunProgram(script);
        EXPECT_EQ(run.Status, 0) << c.Name;
        ASSERT_FALSE(caller.Music.empty()) << c.Name;
        if (c.HangUpAfterQuitUs >= 0) {
            EXPECT_EQ(run.EndedUs, script.HangUpUs) << c.Name;
            continue;
        }
        // The terminal has shown everything by the end, and its music has
        // had its time.
        EXPECT_GE(run.EndedUs, script.CallerShownUntilUs) << c.Name;
        EXPECT_GE(run.EndedUs, lastMusicSentUs + lastMusicMs * 1000) << c.Name;
        if (c.ShowsBytesPerSecond > 0) {
            // The quit screen reached the caller late; the tune with it.
            EXPECT_GE(run.EndedUs, lastMusicSentUs + 500000) << c.Name;
        }
        EXPECT_LE(run.EndedUs, lastMusicSentUs + 5000000) << c.Name << ": bounded";
    }
}

// A terminal that shows slowly, whether it says so (DECRQSS's emulated
// speed) or not (its answers come late): the intro's fade skips frames and
// ends on time, and the caller has seen its end soon after.
TEST(CallerScreen, ATerminalThatShowsSlowlyGetsFewerFramesNotALateFade) {
    struct Case {
        const char* Name;
        int64_t ShowsBytesPerSecond;
        int SpeedIndex;
    };
    int64_t fastDoneUs = -1;
    for (const Case& c : {Case{"fast", 0, 0}, Case{"slow, says nothing", 960, 0}, Case{"says 9600 bit/s", 960, 6},
                          Case{"says 9600 bit/s, answers at once", 0, 6}}) {
        LinkScript script;
        ModelTerminal caller = Caller(true, 25, 0);
        caller.SpeedIndex = c.SpeedIndex;
        script.Caller = &caller;
        script.CallerShowsBytesPerSecond = c.ShowsBytesPerSecond;
        script.Capacity = 1 << 20;
        script.Input.push_back({2500000, "\r"});
        int64_t doneUs = -1;
        size_t fadeBytes = 0;  // sent from Enter to the fade's end
        script.OnWrite = [&](const std::string& chunk) {
            if (HeadlessNowUs() >= 2500000 && doneUs < 0) fadeBytes += chunk.size();
        };
        UseScriptedLink(script);
        try {
            StartConsole();
            ShowIntro(1, 15);
            doneUs = HeadlessNowUs();
            DrawMainScreen();
            Pause(0);
        } catch (const ProgramEnded&) {
        }
        EndScriptedLink();
        if (c.SpeedIndex == 0 && c.ShowsBytesPerSecond == 0) {
            fastDoneUs = doneUs;
            continue;
        }
        EXPECT_LE(doneUs, fastDoneUs + 100000) << c.Name << ": the fade takes its own time";
        // No more than a 9600 bit/s line carries in that time, and a little.
        EXPECT_LE(fadeBytes, static_cast<size_t>((doneUs - 2500000) * 960 / 1000000 + 400)) << c.Name;
        // What the caller still had to show when the fade was over.
        EXPECT_LE(script.CallerShownUntilUs, doneUs + 1500000) << c.Name;
    }
}
