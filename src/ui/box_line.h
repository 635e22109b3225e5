#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// One line of a text box: `indent` blanks, the left border, the content
// filled out with `fill` to `width` characters, the right border.
std::string BoxLine(int indent, char left, std::string_view content, size_t width, char fill, char right);
