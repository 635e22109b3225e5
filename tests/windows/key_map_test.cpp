// Key events of the Windows console as the PC's key bytes.
#include <gtest/gtest.h>

#include <string>

#include "console/cp437.h"
#include "console/windows/windows_key_map.h"

namespace {

// Bits of the event's control-key state, joined with |. Windows reports AltGr as right Alt
// together with left Ctrl, which is why the AltGr cases set both.
constexpr uint32_t LeftAlt = 0x0002, RightAlt = 0x0001, LeftCtrl = 0x0008, Enhanced = 0x0100;

// Turns a translation into text so that one string comparison covers the action, the number of
// bytes and their values: the grey Home reads "0 71", while results without bytes read as a word.
std::string BytesOf(const ConsoleKeyEvent& key) {
    KeyBytes bytes = TranslateConsoleKey(key);
    switch (bytes.Action) {
    case KeyAction::Break:
        return "break";
    case KeyAction::None:
        return "none";
    case KeyAction::Suspend:
        return "suspend";
    case KeyAction::Bytes:
        break;
    }
    std::string out;
    for (int i = 0; i < bytes.Count; ++i) out += (i > 0 ? " " : "") + std::to_string(bytes.Bytes[i]);
    return out;
}

}  // namespace

TEST(WindowsKeyMap, KeysAsThePcCodes) {
    // Each event lists key down, virtual key, scan code, character and control state. Alt-X gives
    // 0 and its scan code although it carries an x, but AltGr-Q with @ gives 64, the character.
    // Without a scan code the virtual key decides, so 0x26 still gives 0 72. Releases count for
    // nothing, except that of Alt when it brings a character typed on the keypad.
    struct Case {
        const char* What;
        ConsoleKeyEvent Key;
        const char* Bytes;
    } cases[] = {
        {"a letter", {true, 'A', 30, u'a', 0}, "97"},
        {"Enter", {true, 0x0D, 28, u'\r', 0}, "13"},
        {"Escape", {true, 0x1B, 1, 0x1B, 0}, "27"},
        {"Escape without its character", {true, 0x1B, 1, 0, 0}, "27"},
        {"Enter without its character", {true, 0x0D, 28, 0, 0}, "13"},
        {"Backspace", {true, 0x08, 14, 0x08, 0}, "8"},
        {"Ctrl-X", {true, 'X', 45, 24, LeftCtrl}, "24"},
        {"Ctrl-C", {true, 'C', 46, 3, LeftCtrl}, "break"},
        {"the grey Home", {true, 0x24, 71, 0, Enhanced}, "0 71"},
        {"the grey Up", {true, 0x26, 72, 0, Enhanced}, "0 72"},
        {"Left on the keypad", {true, 0x25, 75, 0, 0}, "0 75"},
        {"Right", {true, 0x27, 77, 0, Enhanced}, "0 77"},
        {"End", {true, 0x23, 79, 0, Enhanced}, "0 79"},
        {"Down", {true, 0x28, 80, 0, Enhanced}, "0 80"},
        {"F1", {true, 0x70, 59, 0, 0}, "0 59"},
        {"F11, the extended keyboard's", {true, 0x7A, 87, 0, 0}, "0 133"},
        {"Up without a scan code (typed into a terminal)", {true, 0x26, 0, 0, 0}, "0 72"},
        {"Delete without a scan code", {true, 0x2E, 0, 0, 0}, "0 83"},
        {"Alt-X", {true, 'X', 45, u'x', LeftAlt}, "0 45"},
        {"AltGr with a character", {true, 'Q', 16, u'@', RightAlt | LeftCtrl}, "64"},
        {"a character of code page 437", {true, 0xDE, 40, u'\u00e4', 0}, "132"},
        {"a character code page 437 lacks", {true, 0x45, 18, u'\u20ac', RightAlt | LeftCtrl}, "none"},
        {"Shift alone", {true, 0x10, 42, 0, 0}, "none"},
        {"Ctrl alone", {true, 0x11, 29, 0, LeftCtrl}, "none"},
        {"Caps Lock", {true, 0x14, 58, 0, 0}, "none"},
        {"a release", {false, 'A', 30, u'a', 0}, "none"},
        {"Alt released after keypad digits", {false, 0x12, 56, u'\u2591', 0}, "176"},
        {"an unknown key without a scan code", {true, 0xFF, 0, 0, 0}, "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(BytesOf(c.Key), c.Bytes) << c.What;
}

TEST(WindowsKeyMap, EveryUpperHalfCharacterOfCodePage437ComesBackAsItsByte) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int b = 128; b < 256; ++b) {
        // Virtual key and scan code are both 0, so the character alone must lead back to the byte:
        // 132 goes out as U+00E4 and has to return as "132".
        ConsoleKeyEvent key{true, 0, 0, static_cast<char16_t>(Cp437ToUnicode(static_cast<uint8_t>(b))), 0};
        EXPECT_EQ(BytesOf(key), std::to_string(b)) << "byte " << b;
    }
}
