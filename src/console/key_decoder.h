// Turns what the terminal library reports for a key press into the console's
// key bytes: the character code, or 0 and the PC scan code for extended keys.
#pragma once

#include <cstdint>

enum class KeyAction : uint8_t {
    None,     // nothing for the program (an unknown key, a character with no byte)
    Bytes,    // Bytes[0..Count-1] go to the key queue
    Break,    // Ctrl-C: the console's Ctrl-Break
    Suspend,  // Ctrl-Z: stop the program until the shell continues it
};

struct KeyBytes {
    KeyAction Action;
    uint8_t Count;
    uint8_t Bytes[2];
};

// isKeyCode: the library reported a function-key code (KEY_UP, KEY_F(1)...);
// otherwise code is a Unicode character.
KeyBytes DecodeCursesKey(bool isKeyCode, uint32_t code);

// The code page 437 byte (128-255) that shows the Unicode character, or 0
// when the code page has none.
uint8_t UnicodeToCp437(uint32_t code);
