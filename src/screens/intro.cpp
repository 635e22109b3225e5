// The start-up screen: the label's logo slides down, the credits follow.
#include "screens/intro.h"

#include <string>

#include "console/console.h"
#include "screens/intro_logo.h"
#include "ui/fade.h"
#include "ui/prompt.h"

const char* const IntroNotice = "(C) Copyright 1994 ";
const char* const IntroLabel = "Bitwhistle Software";
const char* const IntroRights = ", All Rights Reserved.";
const char* const IntroContacts[2] = {
    "By modem: the Bitwhistle support board, (555) 555-0161, 24 hours a day.",
    "By post: Bitwhistle Software, P.O. Box 4417, Port Calder, ME 04999.",
};

void ShowIntro(int firstRow, int lastRow) {
    ClearScreen();
    const std::string blankLine(79, ' ');
    for (int row = firstRow; row <= lastRow; ++row) {
        // The blank line wipes the logo's previous top line.
        MoveCursor(1, row);
        PutLine(blankLine);
        SetForeground(12);
        for (const char* line : IntroLogo) PutLine(line);
        Pause(40);
    }
    PutLine();
    PutLine();
    SetForeground(14);
    PutText(IntroNotice);
    SetForeground(15);
    PutText(IntroLabel);
    SetForeground(14);
    PutLine(IntroRights);
    SetForeground(14);
    for (const char* line : IntroContacts) PutLine(line);
    PutLine();
    PutLine();
    SetForeground(3);
    PressEnterPrompt();
    FadeToBlack();
}
