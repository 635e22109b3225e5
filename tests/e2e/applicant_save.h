// The applicant's side of a netmail test: the form filled in with the
// typical answers and saved, as a sysop does it at the keyboard.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "bbs_client.h"
#include "typical_answers.h"
#include "vornapp_session.h"

// How long each step may take.
inline constexpr int ApplicantSaveTimeoutMs = 30000;

// When the file was last written (0: there is none).
inline long long WrittenAt(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return 0;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// From the main menu: the form filled in with the typical answers, then
// `saves` saves of `savedFile`, each back at the main menu; then Escape,
// unless `leave` is false. `saveScreen` gets what the last save said.
template <typename Term>
::testing::AssertionResult FillSaveAndLeave(Term& term, int saves, const std::string& savedFile, bool leave = true,
                                            std::string* saveScreen = nullptr) {
    auto fail = [&](const std::string& what) {
        return ::testing::AssertionFailure() << what << "\n" << DescribeScreen(term);
    };
    auto choose = [&](int entry) {
        for (int i = 1; i < entry; ++i) SendDown(term);
        if (!term.WaitUntil([&] { return MenuBarEntry(term) == entry; }, ApplicantSaveTimeoutMs)) return false;
        SendEnter(term);
        return true;
    };
    auto promptThenMenu = [&]() {
        if (!term.WaitUntil([&] { return IntroPromptShown(term); }, ApplicantSaveTimeoutMs)) return false;
        SendEnter(term);
        return WaitForMainMenu(term, ApplicantSaveTimeoutMs);
    };
    if (!choose(1) || !term.WaitForText("BBS Name   :", ApplicantSaveTimeoutMs)) return fail("no form");
    term.Send(TypicalFormKeys);
    if (!promptThenMenu()) return fail("the form does not end");
    for (int save = 0; save < saves; ++save) {
        if (!choose(5) || !term.WaitForText("Cool......", ApplicantSaveTimeoutMs, 1)) return fail("no save message");
        if (!term.WaitUntil([&] { return IntroPromptShown(term); }, ApplicantSaveTimeoutMs)) return fail("no first prompt");
        const long long before = WrittenAt(savedFile);
        SendEnter(term);
        // The second prompt stands where the first one did: the file is
        // the sign that the key was taken.
        if (!term.WaitUntil([&] { return WrittenAt(savedFile) != before; }, ApplicantSaveTimeoutMs)) return fail("no " + savedFile);
        if (saveScreen != nullptr) {
            // What the save said, once the second prompt has come.
            term.WaitUntil([&] { return term.ScreenContains("netmail"); }, ApplicantSaveTimeoutMs);
            *saveScreen = term.ScreenText();
        }
        if (!promptThenMenu()) return fail("the save does not return to the menu");
    }
    if (leave) term.Send("\033");
    return ::testing::AssertionSuccess();
}

