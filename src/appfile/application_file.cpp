#include "appfile/application_file.h"

#include <initializer_list>

#include "answers/answers.h"
#include "appfile/letter_layout.h"
#include "ui/box_line.h"

namespace {

constexpr int BoxIndent = 23;
constexpr int BoxWidth = 25;  // between the borders

// Code page 437 single-line box characters.
constexpr char BoxTopLeft = '\xDA';
constexpr char BoxTopRight = '\xBF';
constexpr char BoxBottomLeft = '\xC0';
constexpr char BoxBottomRight = '\xD9';
constexpr char BoxHorizontal = '\xC4';
constexpr char BoxVertical = '\xB3';

std::string Join(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (std::string_view piece : pieces) text += piece;
    return text;
}

// The modem lines and echo rows list every "Y" answer first, then every "y".
void WriteModemLines(CheckedFile& file) {
    const std::string* const answers[] = {&Answers.SupportsV32b, &Answers.SupportsV42b,
                                          &Answers.SupportsMnp};
    for (int i : YesAnswersInListingOrder(answers)) WriteLineChecked(file, Letter::ModemLines[i]);
}

void WriteEchoBox(CheckedFile& file) {
    WriteLineChecked(file, EchoBoxTop());
    WriteLineChecked(file, EchoBoxRow(Letter::RequiredEcho));
    for (int i : ChosenEchoRows()) WriteLineChecked(file, EchoBoxRow(EchoTable[i].FileLabel));
    WriteLineChecked(file, EchoBoxBottom());
}

}  // namespace

std::string ApplicationFileName() { return Answers.FirstName + ".APP"; }

std::string EchoBoxRow(std::string_view label) {
    return BoxLine(BoxIndent, BoxVertical, label, BoxWidth, ' ', BoxVertical);
}
std::string EchoBoxTop() { return BoxLine(BoxIndent, BoxTopLeft, {}, BoxWidth, BoxHorizontal, BoxTopRight); }
std::string EchoBoxBottom() {
    return BoxLine(BoxIndent, BoxBottomLeft, {}, BoxWidth, BoxHorizontal, BoxBottomRight);
}

void WriteApplicationBody(CheckedFile& file) {
    const AnswersRecord& a = Answers;
    WriteLineChecked(file, "Hey Zarin, ");
    WriteLineChecked(file);
    WriteLineChecked(file, "Please accept my application into Vorn Net, I ");
    WriteLineChecked(file, "understand that you will send a response as soon as ");
    WriteLineChecked(file, "you can, I appreciate the opportunity to join this ");
    WriteLineChecked(file, "fantastic net and I know I will enjoy it! ");
    WriteLineChecked(file);
    WriteLineChecked(file, Letter::Signed);
    WriteLineChecked(file);
    WriteLineChecked(file, Join({a.FirstName, " ", a.LastName}));
    WriteLineChecked(file);
    WriteLineChecked(file);
    WriteLineChecked(file, Join({Letter::Name, a.FirstName, " ", a.LastName}));
    WriteLineChecked(file, Join({Letter::DateOfBirth, a.BirthMonth, "/", a.BirthDay, "/", a.BirthYear}));
    WriteLineChecked(file, Join({Letter::Address, a.Address}));
    WriteLineChecked(file, Join({Letter::CityStateZip, a.City, ",", a.State, ",", a.Zip, "-", a.ZipPlus4}));
    WriteLineChecked(file,
                     Join({Letter::VoicePhone, a.VoiceArea, "-", a.VoiceExchange, "-", a.VoiceLine}));
    WriteLineChecked(file, Join({Letter::BbsName, a.BbsName}));
    WriteLineChecked(file, Join({Letter::BbsPhone, a.BbsArea, "-", a.BbsExchange, "-", a.BbsLine}));
    WriteLineChecked(file, Join({Letter::Handle, a.Handle}));
    WriteLineChecked(file, Join({Letter::Software, a.BbsSoftware}));
    WriteLineChecked(file, Join({Letter::Mailer, a.Mailer}));
    WriteLineChecked(file, Join({Letter::Tosser, a.Tosser}));
    WriteModemLines(file);
    WriteLineChecked(file, Join({Letter::UsersBefore, a.UserCount, Letter::UsersAfter}));
    WriteLineChecked(file, Join({Letter::YearsBefore, a.YearsAsSysop, Letter::YearsAfter}));
    WriteLineChecked(file);
    WriteLineChecked(file, Letter::EchoHeading);
    WriteEchoBox(file);
    WriteLineChecked(file);
    if (IsYes(a.WantsBreGame))
        WriteLineChecked(file, Letter::BreGame);
    WriteLineChecked(file);
    WriteLineChecked(file);
    WriteLineChecked(file);
}
