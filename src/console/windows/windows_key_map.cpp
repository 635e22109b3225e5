#include "console/windows/windows_key_map.h"

#include "console/cp437.h"

namespace {

// dwControlKeyState bits and virtual-key codes (winuser.h, wincon.h).
constexpr uint32_t RightAlt = 0x0001, LeftAlt = 0x0002, RightCtrl = 0x0004, LeftCtrl = 0x0008;
constexpr uint16_t VkShift = 0x10, VkControl = 0x11, VkMenu = 0x12, VkPause = 0x13, VkCapital = 0x14,
                   VkLWin = 0x5B, VkRWin = 0x5C, VkApps = 0x5D, VkNumLock = 0x90, VkScroll = 0x91,
                   VkF11 = 0x7A, VkF12 = 0x7B;

KeyBytes Plain(uint8_t byte) { return {KeyAction::Bytes, 1, {byte, 0}}; }
KeyBytes Extended(uint8_t scanCode) { return {KeyAction::Bytes, 2, {0, scanCode}}; }
constexpr KeyBytes Nothing{KeyAction::None, 0, {0, 0}};

bool IsModifierOrLock(uint16_t vk) {
    switch (vk) {
    case VkShift:
    case VkControl:
    case VkMenu:
    case VkCapital:
    case VkNumLock:
    case VkScroll:
    case VkLWin:
    case VkRWin:
    case VkApps:
    case VkPause:
    case 0xA0: case 0xA1: case 0xA2: case 0xA3: case 0xA4: case 0xA5:  // left and right Shift, Ctrl, Alt
        return true;
    default:
        return false;
    }
}

// The scan code of a key for consoles that leave it out (input typed into a
// terminal and translated, for one): the PC's codes of the keys that have none.
uint8_t ScanCodeOfVirtualKey(uint16_t vk) {
    if (vk >= 0x70 && vk <= 0x79) return static_cast<uint8_t>(59 + (vk - 0x70));  // F1-F10
    switch (vk) {
    case 0x24: return 71;  // Home
    case 0x26: return 72;  // Up
    case 0x21: return 73;  // Page Up
    case 0x25: return 75;  // Left
    case 0x0C: return 76;  // keypad 5 without Num Lock
    case 0x27: return 77;  // Right
    case 0x23: return 79;  // End
    case 0x28: return 80;  // Down
    case 0x22: return 81;  // Page Down
    case 0x2D: return 82;  // Insert
    case 0x2E: return 83;  // Delete
    default: return 0;
    }
}

}  // namespace

uint8_t Cp437ByteOf(char32_t code) {
    if (code < 128) return 0;
    for (int b = 128; b < 256; ++b)
        if (Cp437ToUnicode(static_cast<uint8_t>(b)) == code) return static_cast<uint8_t>(b);
    return 0;
}

namespace {

KeyBytes CharacterKey(char16_t c) {
    if (c == 3) return {KeyAction::Break, 0, {0, 0}};  // Ctrl-C
    if (c < 128) return Plain(static_cast<uint8_t>(c));
    uint8_t byte = Cp437ByteOf(c);
    return byte != 0 ? Plain(byte) : Nothing;
}

}  // namespace

KeyBytes TranslateConsoleKey(const ConsoleKeyEvent& key) {
    // Alt held while digits are typed on the keypad makes a character, which
    // arrives with the release of Alt.
    if (!key.Down) return key.VirtualKey == VkMenu && key.Character != 0 ? CharacterKey(key.Character) : Nothing;
    bool alt = (key.ControlState & (LeftAlt | RightAlt)) != 0;
    bool ctrl = (key.ControlState & (LeftCtrl | RightCtrl)) != 0;
    if (key.Character != 0) {
        // Alt with a key (not AltGr, which is Alt with Ctrl): the PC gives 0
        // and the key's scan code.
        if (alt && !ctrl && key.ScanCode != 0 && key.ScanCode < 256)
            return Extended(static_cast<uint8_t>(key.ScanCode));
        return CharacterKey(key.Character);
    }
    if (IsModifierOrLock(key.VirtualKey)) return Nothing;
    // Keys of control characters that arrive without their character (Wine
    // sends Escape so).
    if (!alt && (key.VirtualKey == 0x08 || key.VirtualKey == 0x09 || key.VirtualKey == 0x0D || key.VirtualKey == 0x1B))
        return Plain(static_cast<uint8_t>(key.VirtualKey));
    // Ctrl-@ (Ctrl with 2): the PC's extended NUL.
    if (ctrl && key.VirtualKey == '2') return Extended(3);
    // F11 and F12 are the extended keyboard's: 133 and 134 on the PC.
    if (key.VirtualKey == VkF11) return Extended(133);
    if (key.VirtualKey == VkF12) return Extended(134);
    uint16_t scan = key.ScanCode;
    if (scan == 0 || scan > 255) scan = ScanCodeOfVirtualKey(key.VirtualKey);
    return scan != 0 ? Extended(static_cast<uint8_t>(scan)) : Nothing;
}
