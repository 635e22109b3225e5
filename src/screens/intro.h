#pragma once

void ShowIntro(int firstRow, int lastRow);

// The credits under the intro's logo: a notice, the label's name and a
// rights statement on one line, then the two ways to reach the author.
extern const char* const IntroNotice;
extern const char* const IntroLabel;
extern const char* const IntroRights;
extern const char* const IntroContacts[2];
