// The application form: a boxed template under the main-screen banner and
// thirty fields walked strictly in order, each answer stored as it ends.
#include "screens/application_form.h"

#include <string>

#include "answers/answers.h"
#include "screens/main_screen.h"
#include "console/console.h"
#include "ui/fade.h"
#include "ui/field.h"
#include "ui/prompt.h"

namespace {

constexpr int TemplateFirstRow = 9;
constexpr int TemplateLines = 16;
constexpr int TemplateWidth = 79;
constexpr int BoxLeft = 7;
constexpr int BoxRight = 74;

constexpr char FullBlock = '\xDB';
constexpr char LowerHalfBlock = '\xDC';
constexpr char LightShade = '\xB0';
constexpr std::string_view FillText = "\xB0";

struct FormLabel {
    int Row;
    int Column;
    const char* Text;
};

const FormLabel FormLabels[] = {
    {11, 9, "BBS Name   :"},
    {12, 9, "First Name :"},
    {12, 42, "Last Name:"},
    {13, 9, "Address    :"},
    {14, 9, "City       :"},
    {14, 43, "State:"},
    {14, 53, "Zip Code:"},
    {15, 9, "Handle     :"},
    {15, 43, "Co-SysOp:"},
    {16, 9, "Voice Phone:"},
    {16, 35, "BBS Phone"},
    {17, 9, "Birthdate  :"},
    {17, 30, "Modem Speed:"},
    {17, 49, "BBS Software:"},
    {18, 9, "Do You Accept Mail 24 Hours A Day?"},
    {18, 46, "Mailer Type:"},
    {19, 9, "Mail Tosser Type:"},
    {19, 41, "Does Your Modem Support V32B?"},
    {20, 9, "Does Your modem support V42B?"},
    {20, 41, "Does Your Modem Support MNP?"},
    {21, 9, "How Many Users Are on your BBS?"},
    {22, 9, "How Long Have You Been A SysOp?"},
    {22, 43, "Years"},
    {23, 9, "Do you want in the BRE league game?"},
};

struct FormField {
    std::string AnswersRecord::*Value;
    int16_t Column;
    int16_t Row;
    int16_t Width;
    char Mode;
    char Separator;  // written in white just before the field, or 0
    int16_t SeparatorColumn;
};

// In the order the fields are edited.
const FormField FormFields[] = {
    {&AnswersRecord::BbsName, 21, 11, 52, 'A', 0, 0},
    {&AnswersRecord::FirstName, 21, 12, 20, 'A', 0, 0},
    {&AnswersRecord::LastName, 53, 12, 20, 'A', 0, 0},
    {&AnswersRecord::Address, 21, 13, 52, '.', 0, 0},
    {&AnswersRecord::City, 21, 14, 21, 'A', 0, 0},
    {&AnswersRecord::State, 50, 14, 2, 'A', 0, 0},
    {&AnswersRecord::Zip, 63, 14, 5, 'N', 0, 0},
    {&AnswersRecord::ZipPlus4, 69, 14, 4, 'N', '-', 68},
    {&AnswersRecord::Handle, 21, 15, 21, 'A', 0, 0},
    {&AnswersRecord::CoSysop, 53, 15, 20, 'A', 0, 0},
    {&AnswersRecord::VoiceArea, 22, 16, 3, 'N', '(', 21},
    {&AnswersRecord::VoiceExchange, 26, 16, 3, 'N', ')', 25},
    {&AnswersRecord::VoiceLine, 30, 16, 4, 'N', '-', 29},
    {&AnswersRecord::BbsArea, 46, 16, 3, 'N', '(', 45},
    {&AnswersRecord::BbsExchange, 50, 16, 3, 'N', ')', 49},
    {&AnswersRecord::BbsLine, 54, 16, 4, 'N', '-', 53},
    {&AnswersRecord::BirthMonth, 21, 17, 2, 'N', 0, 0},
    {&AnswersRecord::BirthDay, 24, 17, 2, 'N', '/', 23},
    {&AnswersRecord::BirthYear, 27, 17, 2, 'N', '/', 26},
    {&AnswersRecord::ModemSpeed, 43, 17, 5, 'N', 0, 0},
    {&AnswersRecord::BbsSoftware, 63, 17, 10, 'A', 0, 0},
    {&AnswersRecord::AcceptsMail24h, 44, 18, 1, 'A', 0, 0},
    {&AnswersRecord::Mailer, 59, 18, 14, 'A', 0, 0},
    {&AnswersRecord::Tosser, 27, 19, 13, 'A', 0, 0},
    {&AnswersRecord::SupportsV32b, 71, 19, 1, 'A', 0, 0},
    {&AnswersRecord::SupportsV42b, 39, 20, 1, 'A', 0, 0},
    {&AnswersRecord::SupportsMnp, 71, 20, 1, 'A', 0, 0},
    {&AnswersRecord::UserCount, 41, 21, 6, '.', 0, 0},
    {&AnswersRecord::YearsAsSysop, 41, 22, 2, '.', 0, 0},
    {&AnswersRecord::WantsBreGame, 45, 23, 1, '.', 0, 0},
};

// One line of the form's template: the box edges or sides, the labels of
// its row and a shaded run for every field on it.
std::string TemplateLine(int row) {
    std::string line(TemplateWidth, ' ');
    auto at = [&line](int column) -> char& { return line[static_cast<size_t>(column - 1)]; };
    if (row == TemplateFirstRow) {
        for (int c = BoxLeft; c <= BoxRight; ++c) at(c) = LowerHalfBlock;
        return line;
    }
    at(BoxLeft) = FullBlock;
    at(BoxRight) = FullBlock;
    if (row == TemplateFirstRow + TemplateLines - 1) {
        for (int c = BoxLeft + 1; c < BoxRight; ++c) at(c) = LowerHalfBlock;
        return line;
    }
    for (const FormLabel& label : FormLabels)
        if (label.Row == row)
            line.replace(static_cast<size_t>(label.Column - 1), std::string_view(label.Text).size(),
                         label.Text);
    for (const FormField& field : FormFields)
        if (field.Row == row)
            for (int c = field.Column; c < field.Column + field.Width; ++c) at(c) = LightShade;
    return line;
}

}  // namespace

void RunApplicationForm() {
    ClearScreen();
    DrawMainScreen();
    SetForeground(15);
    SetBackground(9);
    for (int row = TemplateFirstRow; row < TemplateFirstRow + TemplateLines; ++row)
        PutLine(TemplateLine(row));

    for (const FormField& field : FormFields) {
        if (field.Separator != 0) {
            SetForeground(15);
            MoveCursor(field.SeparatorColumn, field.Row);
            PutChar(static_cast<uint8_t>(field.Separator));
        }
        EditField(field.Column, field.Row, field.Width, 7, 9, FillText, field.Mode, Answers.*field.Value);
    }

    // From the last field's row these scroll the screen up one row; the
    // prompt's own line break scrolls it once more, so the prompt lands on
    // the blank row under the box.
    PutLine();
    PutLine();
    PutLine();
    PressEnterPrompt();
    FadeToBlack();
}
