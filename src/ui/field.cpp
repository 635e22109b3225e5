#include "ui/field.h"

#include "console/console.h"
#include "ui/prompt.h"

namespace {

constexpr uint8_t ExtendedPrefix = 0;
constexpr uint8_t Backspace = 8;
constexpr uint8_t Enter = 13;
constexpr uint8_t CtrlX = 24;

constexpr int FlashPasses = 5;
constexpr int FlashMilliseconds = 75;
constexpr int ClearStepMilliseconds = 5;

bool ModeAccepts(char mode, uint8_t byte) {
    if (byte < 32 || byte > 122) return false;
    switch (mode) {
        case 'A':
            return byte == ' ' || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
        case 'N':
            return byte >= '0' && byte <= '9';
        default:
            return true;
    }
}

void DrawFill(int column, int row, size_t cells, std::string_view fillText) {
    MoveCursor(column, row);
    for (size_t i = 0; i < cells; ++i) PutText(fillText);
}

// The state of one edit: the text typed so far; the next character goes to
// the cell just after it.
struct FieldEdit {
    int Column;
    int Row;
    size_t Cells;
    std::string_view FillText;
    std::string Entered;
};

int CurrentColumn(const FieldEdit& edit) { return edit.Column + static_cast<int>(edit.Entered.size()); }

// Takes back the last character and shows the fill in its cell; on the first
// cell the fill is drawn again over itself.
void EraseStep(FieldEdit& edit) {
    if (!edit.Entered.empty()) edit.Entered.pop_back();
    int column = CurrentColumn(edit);
    MoveCursor(column, edit.Row);
    PutText(edit.FillText);
    MoveCursor(column, edit.Row);
}

void Type(FieldEdit& edit, uint8_t byte) {
    MoveCursor(CurrentColumn(edit), edit.Row);
    PutChar(byte);
    edit.Entered.push_back(static_cast<char>(byte));
}

void ReadKeys(FieldEdit& edit, char mode) {
    while (edit.Entered.size() < edit.Cells) {
        uint8_t byte = GetKey();
        if (byte == ExtendedPrefix) {
            GetKey();  // the scan code goes with it
        } else if (byte == Backspace) {
            EraseStep(edit);
        } else if (byte == Enter) {
            return;
        } else if (byte == CtrlX) {
            // Right to left down to the first cell, one step more than there
            // are characters.
            size_t steps = edit.Entered.size() + 1;
            for (size_t i = 0; i < steps; ++i) {
                EraseStep(edit);
                Pause(ClearStepMilliseconds);
            }
        } else if (ModeAccepts(mode, byte)) {
            Type(edit, byte);
        }
    }
}

}  // namespace

void EditField(int16_t column, int16_t row, int16_t maxLen, int foreground, int background,
               std::string_view fillText, char mode, std::string& value) {
    size_t cells = maxLen > 0 ? static_cast<size_t>(maxLen) : 0;

    // The flash: the empty field drawn five times, every other time in black.
    SetForeground(foreground);
    SetBackground(background);
    for (int pass = 1; pass <= FlashPasses; ++pass) {
        SetForeground(pass % 2 == 1 ? foreground : 0);
        DrawFill(column, row, cells, fillText);
        if (pass < FlashPasses) Pause(FlashMilliseconds);
    }

    FieldEdit edit{column, row, cells, fillText, {}};
    if (!value.empty()) {
        if (value.size() > cells) value.resize(cells);
        MoveCursor(column, row);
        PutText(value);
        edit.Entered = value;
    }
    // A value that already fills the field is taken without a key.
    if (edit.Entered.size() < cells) {
        // The terminal's cursor waits on the cell where typing goes.
        MoveCursor(CurrentColumn(edit), row);
        PromptComesUp();
        ReadKeys(edit, mode);
    }
    value = edit.Entered;

    // The value as plain text, with no fill left after it.
    MoveCursor(column, row);
    for (size_t i = 0; i < cells; ++i) PutChar(' ');
    MoveCursor(column, row);
    PutText(value);
}
