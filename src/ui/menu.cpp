#include "ui/menu.h"

#include <new>

#include "console/console.h"
#include "ui/prompt.h"

namespace {

constexpr std::size_t MaxItemText = 32;

// Reads one key; an extended key comes back as its scan code times 256.
int ReadMenuKey() {
    int key = GetKey();
    if (key == 0 && KeyWaiting()) key = GetKey() * 256;
    return key;
}

}  // namespace

void MenuItem::Init(MenuItem* prev, MenuItem* next, int16_t column, int16_t row, int16_t number,
                    std::string_view text) {
    Prev = prev;
    Next = next;
    Column = column;
    Row = row;
    Number = number;
    Text = std::string(text.substr(0, MaxItemText));
}

void MenuItem::Show(bool highlighted) {
    TextAttr = highlighted ? 0x70 : 0x07;
    MoveCursor(Column, Row);
    PutText(Text);
}

void LightbarMenu::Init(int16_t column, int16_t row, int16_t width) {
    Column = column;
    Row = row;
    Width = width;
    if (Width > 32) Width = 32;
    if (Column + Width > 80) Width = static_cast<int16_t>(80 - Column);
    Count = 0;
    First = nullptr;
    Current = nullptr;
}

void LightbarMenu::AddItem(std::string_view text) {
    std::string padded(text.substr(0, MaxItemText));
    ++Count;
    if (static_cast<int>(padded.size()) < Width) padded.append(Width - padded.size(), ' ');
    MenuItem* item = new (std::nothrow) MenuItem;
    if (item == nullptr) RuntimeError(203, "LightbarMenu.AddItem");
    item->Init(item, item, Column, static_cast<int16_t>(Row + Count - 1), Count, padded);
    if (First == nullptr) {
        First = item;
    } else {
        MenuItem* last = First->Prev;
        item->Prev = last;
        item->Next = First;
        last->Next = item;
        First->Prev = item;
    }
}

void DrawMenuBox(int column, int row, int width, int rows) {
    MoveCursor(column - 1, row - 1);
    PutChar(218);
    for (int i = 0; i < width; ++i) PutChar(196);
    PutChar(191);
    for (int r = row; r <= row + rows - 1; ++r) {
        MoveCursor(column - 1, r);
        PutChar(179);
        MoveCursor(column + width, r);
        PutChar(179);
    }
    MoveCursor(column - 1, row + rows);
    PutChar(192);
    for (int i = 0; i < width; ++i) PutChar(196);
    PutChar(217);
}

void LightbarMenu::Draw() {
    DrawMenuBox(Column, Row, Width, Count);
    Current = First;
    do {
        Current->Show(false);
        Current = Current->Next;
    } while (Current != First);
}

int16_t LightbarMenu::Run() {
    int column = CursorColumn();
    int row = CursorRow();
    Draw();
    PromptComesUp();
    int16_t result = 0;
    for (bool done = false; !done;) {
        Current->Show(true);
        int key = ReadMenuKey();
        Current->Show(false);
        switch (key) {
            case KeyUp:
            case KeyLeft: Current = Current->Prev; break;
            case KeyDown:
            case KeyRight: Current = Current->Next; break;
            case KeyHome: Current = First; break;
            case KeyEnd: Current = First->Prev; break;
            case KeyEscape: result = 0; done = true; break;
            case KeyEnter: result = Current->GetNumber(); done = true; break;
            default: break;
        }
    }
    MoveCursor(column, row);
    return result;
}

void LightbarMenu::Done() {
    if (First == nullptr) return;
    First->Prev->Next = nullptr;
    while (First != nullptr) {
        MenuItem* item = First;
        First = First->Next;
        delete item;
    }
    Current = nullptr;
    Count = 0;
}
