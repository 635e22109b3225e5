// The echo sign-up: the seventeen selectable areas in a box, one one-letter
// answer for each, in table order.
#include "screens/echo_signup.h"

#include <string>

#include "answers/answers.h"
#include "console/console.h"
#include "ui/box_line.h"
#include "ui/fade.h"
#include "ui/field.h"
#include "ui/prompt.h"

namespace {

constexpr int BoxIndent = 23;
constexpr int BoxMargin = 28;  // blanks after the box, so every line is 79 wide
constexpr int LabelWidth = 24;
constexpr int16_t AnswerColumn = 49;
constexpr int16_t FirstAnswerRow = 6;

constexpr size_t BoxInside = 26;  // the label, the answer cell and a blank

std::string BoxEdge(char left, char right) {
    return BoxLine(BoxIndent, left, {}, BoxInside, '\xC4', right) + std::string(BoxMargin, ' ');
}

std::string BoxRow(std::string_view label) {
    std::string content(label);
    content.append(static_cast<size_t>(LabelWidth) - label.size(), ' ');
    content += "\xB0 ";
    return BoxLine(BoxIndent, '\xB3', content, BoxInside, ' ', '\xB3') + std::string(BoxMargin, ' ');
}

}  // namespace

void RunEchoSignUp() {
    ClearScreen();
    SetForeground(13);
    SetBackground(8);
    PutLine();
    PutLine("                   Available Echo's from Vorn Net Net ");
    PutLine("             Hit \"Y\" if you want an echo or \"N\" if you don't");
    PutLine();
    PutLine(BoxEdge('\xDA', '\xBF'));
    for (const EchoEntry& echo : EchoTable) PutLine(BoxRow(echo.SignUpLabel));
    PutLine(BoxEdge('\xC0', '\xD9'));
    PutLine();

    for (int16_t i = 0; i < EchoCount; ++i)
        EditField(AnswerColumn, static_cast<int16_t>(FirstAnswerRow + i), 1, 7, 9, "\xB0", 'A',
                  Answers.EchoChoices[static_cast<size_t>(i)]);

    PutLine();
    PutLine();
    // The prompt keeps the field's blue background and covers the right
    // part of the box's bottom edge.
    PressEnterPrompt();
    FadeToBlack();
}
