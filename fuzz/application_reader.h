// Reads an application file back into the answers it carries, and checks a
// file against the answers it was written from. The fuzzer uses it to see
// that every save writes what the applicant typed, line for line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "answers/answers.h"

// What a file says. The file names a yes answer only as yes, so modem and
// echo choices come back as the lines and labels in the order written.
struct ReadApplication {
    AnswersRecord Answers;                // every field the file carries
    std::vector<std::string> ModemLines;  // "V.32", "V.42", "MNP" in file order
    std::vector<std::string> EchoLabels;  // the chosen rows after "Sysop Echo"
    bool WantsBreGame = false;
    // The nodelist line's own fields.
    std::string NodeBbsName, NodeSpeed;
    bool NodeCm = false;
    std::vector<std::string> NodeFlags;  // after "XA"
};

// Parses the bytes of a file; on a layout fault returns false with `error`
// naming the line.
bool ParseApplication(std::string_view bytes, ReadApplication& out, std::string& error);

// Empty when `bytes` is exactly the file for `madeFrom` (the answers as the
// save found them); otherwise the first difference.
std::string CheckApplication(std::string_view bytes, const AnswersRecord& madeFrom);
