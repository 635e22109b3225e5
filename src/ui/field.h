#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The single-line field editor. Mode "A": blank and letters; "N": digits;
// any other character: every byte 32-122. The result is stored in value.
void EditField(int16_t column, int16_t row, int16_t maxLen, int foreground, int background,
               std::string_view fillText, char mode, std::string& value);
