// The terminal's key reports turned into console key bytes.
#include <gtest/gtest.h>

#include <string>

#include "console/key_decoder.h"

#include <curses.h>  // key codes only; after gtest, whose names it would shadow

namespace {

struct KeyCase {
    const char* Name;
    bool IsKeyCode;
    uint32_t Code;
    std::string Bytes;
};

std::string BytesOf(const KeyBytes& key) {
    EXPECT_EQ(key.Action, KeyAction::Bytes);
    return std::string(reinterpret_cast<const char*>(key.Bytes), key.Count);
}

std::string Ext(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

}  // namespace

TEST(TerminalKeys, KeysBecomeTheConsolesBytes) {
    const KeyCase cases[] = {
        {"letter", false, 'a', "a"},
        {"Enter as carriage return", false, 13, "\r"},
        {"Enter as line feed", false, 10, "\r"},
        {"keypad Enter", true, KEY_ENTER, "\r"},
        {"Backspace as 8", false, 8, "\b"},
        {"Backspace as 127", false, 127, "\b"},
        {"Backspace key code", true, KEY_BACKSPACE, "\b"},
        {"Escape", false, 27, "\x1b"},
        {"Tab", false, 9, "\t"},
        {"Ctrl-X", false, 24, "\x18"},
        {"Ctrl-@", false, 0, Ext(3)},
        {"Home", true, KEY_HOME, Ext(71)},
        {"Home as Find", true, KEY_FIND, Ext(71)},
        {"keypad 7", true, KEY_A1, Ext(71)},
        {"Up", true, KEY_UP, Ext(72)},
        {"PgUp", true, KEY_PPAGE, Ext(73)},
        {"Left", true, KEY_LEFT, Ext(75)},
        {"Right", true, KEY_RIGHT, Ext(77)},
        {"End", true, KEY_END, Ext(79)},
        {"End as Select", true, KEY_SELECT, Ext(79)},
        {"keypad 1", true, KEY_C1, Ext(79)},
        {"Down", true, KEY_DOWN, Ext(80)},
        {"PgDn", true, KEY_NPAGE, Ext(81)},
        {"Insert", true, KEY_IC, Ext(82)},
        {"Delete", true, KEY_DC, Ext(83)},
        {"F1", true, static_cast<uint32_t>(KEY_F(1)), Ext(59)},
        {"F10", true, static_cast<uint32_t>(KEY_F(10)), Ext(68)},
        {"F11", true, static_cast<uint32_t>(KEY_F(11)), Ext(133)},
        {"F12", true, static_cast<uint32_t>(KEY_F(12)), Ext(134)},
        {"Shift-Tab", true, KEY_BTAB, Ext(15)},
        {"e acute", false, 0xE9, "\x82"},
        {"light shade", false, 0x2591, "\xb0"},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(BytesOf(DecodeCursesKey(c.IsKeyCode, c.Code)), c.Bytes) << c.Name;
}

TEST(TerminalKeys, CtrlCBreaksAndCtrlZSuspendsInsteadOfBeingKeys) {
    EXPECT_EQ(DecodeCursesKey(false, 3).Action, KeyAction::Break);
    EXPECT_EQ(DecodeCursesKey(false, 26).Action, KeyAction::Suspend);
}

TEST(TerminalKeys, WhatHasNoByteIsDropped) {
    // A character code page 437 lacks, a glyph that would come out as a
    // control code, and keys the program has no use for.
    EXPECT_EQ(DecodeCursesKey(false, 0x20AC).Action, KeyAction::None);  // euro sign
    EXPECT_EQ(DecodeCursesKey(false, 0x263A).Action, KeyAction::None);  // smiley, byte 1
    EXPECT_EQ(DecodeCursesKey(true, KEY_RESIZE).Action, KeyAction::None);
    EXPECT_EQ(DecodeCursesKey(true, KEY_MOUSE).Action, KeyAction::None);
    EXPECT_EQ(DecodeCursesKey(true, static_cast<uint32_t>(KEY_F(13))).Action, KeyAction::None);
}
