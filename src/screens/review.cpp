// The review: the form's answers on one page, the chosen echo areas in a
// box on the next.
#include "screens/review.h"

#include <string>

#include "answers/answers.h"
#include "console/console.h"
#include "ui/box_line.h"
#include "ui/fade.h"
#include "ui/prompt.h"

namespace {

constexpr int BoxIndent = 24;
constexpr size_t BoxInside = 25;

void ShowAnswersPage() {
    const AnswersRecord& a = Answers;
    ClearScreen();
    PutLine();
    PutLine("Your BBS Name:      " + a.BbsName);
    PutLine("Your Date of Birth: " + a.BirthMonth + "/" + a.BirthDay + "/" + a.BirthYear);
    PutLine("Your BBS Handle:    " + a.Handle);
    PutLine();
    PutLine("Address:    " + a.Address);
    PutLine("City/State: " + a.City + ", " + a.State);
    PutLine("Zip Code:   " + a.Zip + "-" + a.ZipPlus4);
    PutLine("BBS Phone Number: 1-" + a.BbsArea + "-" + a.BbsExchange + "-" + a.BbsLine);
    PutLine("Voice Phone Number: 1-" + a.VoiceArea + "-" + a.VoiceExchange + "-" + a.VoiceLine);
    PutLine("Modem Speed: " + a.ModemSpeed);
    PutLine("BBS Software Used:" + a.BbsSoftware);
    PutLine("Mailer Used: " + a.Mailer);
    PutLine("Tosser Used: " + a.Tosser);
    PutLine("Accept Mail 24 hours a Day? (Y or N)" + a.AcceptsMail24h);
    std::string otherNets = a.BelongsToOtherNets;
    for (char& ch : otherNets)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (otherNets == "Y") PutLine("Belong to other nets? Yes I do!) ");
    PutLine(a.OtherNets);
    if (IsYes(a.SupportsV32b)) PutLine("Modem Supports V.32:Yes ");
    if (IsYes(a.SupportsV42b)) PutLine("Modem Supports V.42:Yes ");
    if (IsYes(a.SupportsMnp)) PutLine("Modem Supports MNP: Yes ");
    PutLine("I have " + a.UserCount + " Users on my BBS! ");
    PutLine("My BBS has been On-Line for " + a.YearsAsSysop + " Years! ");
    if (IsYes(a.WantsBreGame))
        PutLine("Bre Game: Yup");
    else if (a.WantsBreGame == "n" || a.WantsBreGame == "N")
        PutLine("Bre Game: Nope");
}

// The required area first, then every area answered "Y", then every area
// answered "y", each group in table order.
void ShowEchoPage() {
    SetBackground(8);
    ClearScreen();
    SetForeground(5);
    PutLine("I want these echo's turned on!");
    PutLine(BoxLine(BoxIndent, '\xDA', {}, BoxInside, '\xC4', '\xBF'));
    PutLine(BoxLine(BoxIndent, '\xB3', "Sysop Echo", BoxInside, ' ', '\xB3'));
    for (int i : ChosenEchoRows()) PutLine(BoxLine(BoxIndent, '\xB3', EchoTable[i].ReviewLabel, BoxInside, ' ', '\xB3'));
    PutLine(BoxLine(BoxIndent, '\xC0', {}, BoxInside, '\xC4', '\xD9'));
    PutLine();
}

}  // namespace

void ShowReview() {
    ShowAnswersPage();
    PressEnterPrompt();
    ShowEchoPage();
    PressEnterPrompt();
    FadeToBlack();
}
