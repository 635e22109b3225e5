// The lightbar menu: a boxed ring of one-line items with a highlight bar.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The single-line box a lightbar list stands in: its inside `width` columns
// by `rows` rows from (column, row), the border around it, in TextAttr.
void DrawMenuBox(int column, int row, int width, int rows);

struct MenuItem {
    MenuItem* Prev;
    MenuItem* Next;
    int16_t Column;
    int16_t Row;
    int16_t Number;
    std::string Text;  // at most 32 characters, padded to the menu's Width

    void Init(MenuItem* prev, MenuItem* next, int16_t column, int16_t row, int16_t number,
              std::string_view text);
    void Show(bool highlighted);
    int16_t GetNumber() const { return Number; }
};

struct LightbarMenu {
    int16_t Column;
    int16_t Row;
    int16_t Width;
    int16_t Count;
    MenuItem* First;
    MenuItem* Current;

    void Init(int16_t column, int16_t row, int16_t width);
    void AddItem(std::string_view text);
    void Draw();
    int16_t Run();
    void Done();
};

constexpr int16_t KeyUp = 0x4800, KeyLeft = 0x4B00, KeyDown = 0x5000, KeyRight = 0x4D00,
                  KeyHome = 0x4700, KeyEnd = 0x4F00, KeyEscape = 27, KeyEnter = 13;
