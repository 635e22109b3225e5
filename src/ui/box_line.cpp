#include "ui/box_line.h"

std::string BoxLine(int indent, char left, std::string_view content, size_t width, char fill, char right) {
    std::string line(static_cast<size_t>(indent), ' ');
    line += left;
    line += content;
    if (content.size() < width) line.append(width - content.size(), fill);
    line += right;
    return line;
}
