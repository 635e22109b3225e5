/*
 * Pins down the echo area labels and the yes test that the sign-up and review screens rely on. The
 * label test compares chosen table rows with literal texts and then checks how the three labels of
 * a row relate; the other test feeds IsYes near misses.
 */
#include "answers/answers.h"

#include <gtest/gtest.h>

#include <string>

// The labels are the program's own texts, spelling mistakes included; the
// rows here are the ones easiest to "correct" by mistake.
TEST(AnswersTest, EchoLabelsAreExact) {
    const struct {
        int Row;
        const char* SignUp;
        const char* Review;
        const char* File;
    } rows[] = {
        {1, "Comedy Corner", "Comedy Corner", "Comedy Corner"},
        {2, "T's Bar & Grill", "T's Bar & Grill", "T's Bar & Grill"},
        {8, "BBS/Door Help & Discuss", "BBS/Door Help & Discuss", "BBS/Door Help & Discuss"},
        {11, "Teen Only (13 to 19)", "Teen Only (13 to 19)", "Teen Only (13 to 19)"},
        {14, "Bbs Advertisments", "Bbs Advertisments", "Bbs Advertisments"},
        {15, "4 $ale Echo", "4 $ale Echo", "4 $ale Echo"},
        {16, "Bre League Disscusions", "Bre League Disscusions", "Bre League Disscusions"},
        {17, "Political Echo", "Political Disscusions", "Political Echo"},
    };
    for (const auto& r : rows) {
        // Rows are numbered from 1 here, so row 17 reads EchoTable[16].
        const EchoEntry& entry = EchoTable[r.Row - 1];
        EXPECT_STREQ(entry.SignUpLabel, r.SignUp) << "row " << r.Row;
        EXPECT_STREQ(entry.ReviewLabel, r.Review) << "row " << r.Row;
        EXPECT_STREQ(entry.FileLabel, r.File) << "row " << r.Row;
    }
    // Only the political echo is named differently on the review screen.
    for (int row = 1; row <= 16; ++row) {
        EXPECT_STREQ(EchoTable[row - 1].ReviewLabel, EchoTable[row - 1].SignUpLabel) << "row " << row;
        EXPECT_STREQ(EchoTable[row - 1].FileLabel, EchoTable[row - 1].SignUpLabel) << "row " << row;
    }
}

// The whole answer has to be the single letter: "Yes", "YY" and a Y with a blank on either side
// all count as no.
TEST(AnswersTest, OnlyACapitalOrSmallYIsYes) {
    const struct {
        const char* Answer;
        bool Yes;
    } cases[] = {
        {"Y", true}, {"y", true}, {"", false},   {"N", false},  {"n", false},
        {" ", false}, {"X", false}, {"YY", false}, {"Y ", false}, {" y", false},
        {"Yes", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsYes(c.Answer), c.Yes) << '"' << c.Answer << '"';
}
