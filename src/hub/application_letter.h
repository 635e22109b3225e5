// An application letter read back into its answers: the lines the save
// writes (appfile/letter_layout.h), each answer from behind its label, the
// echo box's rows, and the nodelist line at its end. Any text is taken: a
// letter vornapp did not write is kept as plain text.
#pragma once

#include <string>
#include <string_view>

#include "answers/answers.h"

struct ApplicationLetter {
    // The letter is one the save writes: its name, BBS name and nodelist
    // lines are there, and the answers below were read from it.
    bool Recognised = false;
    // What the letter holds, in the answers' own places. A yes is "Y" (the
    // letter does not tell "Y" from "y"); the speed and the 24-hour mail
    // come from the nodelist line; what the letter leaves out stays empty.
    AnswersRecord Answers;
    std::string NodelistLine;  // the letter's last line
    std::string DoorNote;      // a door's first line: "Saved by the door on ..."
    std::string Text;          // the whole text, each line ended by CR
};

ApplicationLetter ReadApplicationLetter(std::string_view text);

// The letter's nodelist line with one field for each of the board's name,
// location, sysop and phone: answers with commas in them made the save's
// line longer, and are put in again without their commas.
std::string LetterNodelistLine(const ApplicationLetter& letter);
