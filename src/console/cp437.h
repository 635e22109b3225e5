#pragma once

#include <cstdint>
#include <string>

// The Unicode character that code page 437 byte b shows as on a PC screen
// (bytes 1-31 and 127 are the glyphs, not control codes).
char32_t Cp437ToUnicode(uint8_t b);
void AppendUtf8(std::string& out, char32_t code);
