#pragma once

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
