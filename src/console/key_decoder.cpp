#include "console/key_decoder.h"

#include <curses.h>

#include "console/cp437.h"

namespace {

KeyBytes Plain(uint8_t byte) { return {KeyAction::Bytes, 1, {byte, 0}}; }
KeyBytes Extended(uint8_t scanCode) { return {KeyAction::Bytes, 2, {0, scanCode}}; }
constexpr KeyBytes Nothing{KeyAction::None, 0, {0, 0}};

KeyBytes DecodeCharacter(uint32_t code) {
    switch (code) {
    case 3:
        return {KeyAction::Break, 0, {0, 0}};
    case 26:
        return {KeyAction::Suspend, 0, {0, 0}};
    case 0:
        return Extended(3);  // Ctrl-@ is the PC's extended NUL key
    case 10:
        return Plain(13);  // some terminals send line feed for Enter
    case 127:
        return Plain(8);  // Backspace, as most terminals send it
    default:
        break;
    }
    if (code < 128) return Plain(static_cast<uint8_t>(code));
    uint8_t byte = UnicodeToCp437(code);
    return byte != 0 ? Plain(byte) : Nothing;
}

KeyBytes DecodeKeyCode(uint32_t code) {
    if (code >= static_cast<uint32_t>(KEY_F(1)) && code <= static_cast<uint32_t>(KEY_F(10)))
        return Extended(static_cast<uint8_t>(59 + (code - KEY_F(1))));
    switch (code) {
    case KEY_HOME:
    case KEY_FIND:  // what some terminals call the key labelled Home
    case KEY_A1:    // keypad 7
        return Extended(71);
    case KEY_UP:
        return Extended(72);
    case KEY_PPAGE:
    case KEY_A3:  // keypad 9
        return Extended(73);
    case KEY_LEFT:
        return Extended(75);
    case KEY_RIGHT:
        return Extended(77);
    case KEY_END:
    case KEY_SELECT:  // what some terminals call the key labelled End
    case KEY_C1:      // keypad 1
        return Extended(79);
    case KEY_DOWN:
        return Extended(80);
    case KEY_NPAGE:
    case KEY_C3:  // keypad 3
        return Extended(81);
    case KEY_IC:
        return Extended(82);
    case KEY_DC:
        return Extended(83);
    case KEY_F(11):
        return Extended(133);
    case KEY_F(12):
        return Extended(134);
    case KEY_BTAB:
        return Extended(15);
    case KEY_BACKSPACE:
        return Plain(8);
    case KEY_ENTER:
        return Plain(13);
    default:
        return Nothing;
    }
}

}  // namespace

KeyBytes DecodeCursesKey(bool isKeyCode, uint32_t code) {
    return isKeyCode ? DecodeKeyCode(code) : DecodeCharacter(code);
}

uint8_t UnicodeToCp437(uint32_t code) {
    if (code < 128) return 0;
    for (int b = 128; b < 256; ++b)
        if (Cp437ToUnicode(static_cast<uint8_t>(b)) == code) return static_cast<uint8_t>(b);
    return 0;
}
