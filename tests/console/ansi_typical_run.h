// The typical run (the intro, the form, the echo sign-up, both review
// pages, the save and Quit) on the headless console, a key at a time as a
// sysop types it, with a hook called on every frame the program shows:
// what the ANSI-BBS link would be handed. Shared by the link's tests and
// its benchmark.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "answers/answers.h"
#include "app/main_menu.h"
#include "console/backend.h"
#include "console/console.h"
#include "console/headless/headless.h"
#include "../e2e/typical_answers.h"
#include "screens/intro.h"

enum class RunKeyKind { Letter, BarMove, Other };

struct RunKey {
    std::string Bytes;
    int GapMs;  // after the program starts waiting for it
    RunKeyKind Kind;
};

inline std::vector<RunKey> TypicalRunKeys() {
    std::vector<RunKey> keys;
    const std::string down = ExtendedKey(80);
    auto enter = [&keys] { keys.push_back({"\r", 600, RunKeyKind::Other}); };
    auto choose = [&](int entry) {
        for (int i = 1; i < entry; ++i) keys.push_back({down, 300, RunKeyKind::BarMove});
        enter();
    };
    auto type = [&keys](const char* text) {
        for (const char* p = text; *p; ++p)
            keys.push_back({std::string(1, *p), 150, *p == '\r' ? RunKeyKind::Other : RunKeyKind::Letter});
    };
    enter();  // the intro's prompt
    choose(1);
    type(TypicalFormKeys);
    enter();
    choose(3);
    type(TypicalEchoKeys);
    enter();
    choose(4);
    enter();
    enter();
    choose(5);
    enter();
    enter();
    choose(6);
    return keys;
}

struct TypicalRunDriver {
    std::vector<RunKey> Keys = TypicalRunKeys();
    size_t NextKey = 0;
    int Scheduled = -1;
    int CurrentKey = -1;  // the key whose frames are being shown; -1 before the first
    std::function<void()> OnPresent;
};

inline TypicalRunDriver* CurrentRunDriver = nullptr;

inline void RunDriverStart() { HeadlessBackend.Start(); }

inline void RunDriverPresent() {
    if (CurrentRunDriver->OnPresent) CurrentRunDriver->OnPresent();
    HeadlessBackend.Present();
}

// A key is handed over only once the program waits for keys, after its gap.
inline void RunDriverWait(int64_t deadlineUs, bool stopOnKey) {
    TypicalRunDriver& d = *CurrentRunDriver;
    if (stopOnKey && KeyQueueEmpty() && HeadlessKeysLeft() == 0 && d.NextKey < d.Keys.size()) {
        HeadlessTypeAt(HeadlessNowUs() / 1000 + d.Keys[d.NextKey].GapMs, d.Keys[d.NextKey].Bytes);
        d.Scheduled = static_cast<int>(d.NextKey++);
    }
    size_t before = HeadlessKeysLeft();
    HeadlessBackend.Wait(deadlineUs, stopOnKey);
    if (before > 0 && HeadlessKeysLeft() == 0) d.CurrentKey = d.Scheduled;
}

inline const ConsoleBackend RunDriverBackend = {
    RunDriverStart, RunDriverPresent, HeadlessBackend.NowUs, RunDriverWait, HeadlessBackend.Tone, HeadlessBackend.Exit,
};

// Runs the whole program in a fresh folder (removed afterwards). Returns
// false with the reason if it did not get to Quit with every key used.
inline bool RunTypicalRun(TypicalRunDriver& driver, std::string& why) {
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/vorn-ansi-run-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        why = "no temporary folder";
        return false;
    }
    fs::path before = fs::current_path();
    fs::current_path(pattern);
    CurrentRunDriver = &driver;
    HeadlessReset();
    UseBackend(RunDriverBackend);
    bool ok = true;
    try {
        StartConsole();
        Answers = AnswersRecord{};
        ShowIntro(1, 15);
        MainMenuLoop();
    } catch (const ScriptExhausted&) {
        why = "the program waited for a key after the last one";
        ok = false;
    } catch (const ProgramEnded& ended) {
        why = "the program ended with status " + std::to_string(ended.Status);
        ok = false;
    }
    if (ok && driver.NextKey != driver.Keys.size()) {
        why = "the program quit before every key was used";
        ok = false;
    }
    if (ok && !fs::exists("Alex.APP")) {
        why = "no Alex.APP was saved";
        ok = false;
    }
    fs::current_path(before);
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
    UseBackend(HeadlessBackend);
    CurrentRunDriver = nullptr;
    return ok;
}
