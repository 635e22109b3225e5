// A key event of the Windows console as the console's key bytes: the
// character in code page 437, or 0 and the PC scan code for extended keys,
// which the console reports as they are.
#pragma once

#include <cstdint>

#include "console/key_decoder.h"

// The fields of a KEY_EVENT_RECORD that matter here.
struct ConsoleKeyEvent {
    bool Down;
    uint16_t VirtualKey;
    uint16_t ScanCode;
    char16_t Character;      // UTF-16 unit; 0 for a key without one
    uint32_t ControlState;   // dwControlKeyState
};

KeyBytes TranslateConsoleKey(const ConsoleKeyEvent& key);

// The code page 437 byte (128-255) that shows the Unicode character, or 0.
uint8_t Cp437ByteOf(char32_t code);
