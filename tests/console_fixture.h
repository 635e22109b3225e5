// A fresh headless console for each test: blank screen, clock at 0, no keys,
// empty answers.
#pragma once

#include <gtest/gtest.h>

#include "answers/answers.h"
#include "console/console.h"
#include "console/headless/headless.h"

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessReset();
        StartConsole();
        Answers = AnswersRecord{};
        HeadlessPalettes.clear();
        HeadlessPresents = 0;
    }
};

// Runs `body` and returns the status it ended the program with, or -1.
template <typename F>
int EndStatusOf(F&& body) {
    try {
        body();
    } catch (const ProgramEnded& ended) {
        return ended.Status;
    }
    return -1;
}
