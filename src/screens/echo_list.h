#pragma once

#include <string>

void ShowEchoList();

// The list's areas as the screen shows them, the sysop area first.
struct EchoListRow {
    const char* Tag;
    const char* Mark;  // "*" required, "**" adult, "" neither
    const char* Description;
    const char* Access;
    int TrailingBlanks;
};

constexpr int EchoListCount = 18;
extern const EchoListRow EchoListRows[EchoListCount];

// One row of the list laid out in its columns: tag from column 8, the mark
// just before the description in column 29, the access text from column 57.
std::string EchoListLine(const EchoListRow& row);
