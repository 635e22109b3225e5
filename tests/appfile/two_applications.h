// Two applications of the same first name and of different lengths, so that
// one written over the other would leave the longer one's tail: what the
// tests of two saves at once save. (One-letter answers are assigned as
// characters: GCC 12 at -O3 reports a false overlap, -Wrestrict, GCC bug
// 105329, for one-letter string literals.)
#pragma once

#include <cstdio>
#include <string>

#include "save_fixture.h"

inline void LongApplication() {
    Answers = AnswersRecord{};
    Answers.FirstName = "Alex";
    Answers.LastName = "Longfellow";
    Answers.BbsName = "The Very Long Name Of A Board In A Far Away Town";
    Answers.Address = "1234 Long Winding Road Past The Old Mill, Building 7";
    Answers.SupportsV32b = 'Y';
    Answers.SupportsV42b = 'Y';
    Answers.SupportsMnp = 'Y';
    Answers.WantsBreGame = 'Y';
    for (std::string& echo : Answers.EchoChoices) echo = 'Y';
}

inline void ShortApplication() {
    Answers = AnswersRecord{};
    Answers.FirstName = "Alex";
    Answers.BbsName = "Hut";
}

// The whole file one save of these answers writes, alone.
inline std::string SavedAlone(void (*answers)()) {
    answers();
    SaveWithKeys();
    std::string saved = ReadWholeFile("Alex.APP");
    std::remove("Alex.APP");
    return saved;
}
