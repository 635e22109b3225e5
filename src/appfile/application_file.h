// The application file apart from its last line: the letter to the hub, the
// answers, the echo box and the BRE request.
#pragma once

#include <string>
#include <string_view>

#include "appfile/checked_file.h"

// The file's name: the first name exactly as stored, then ".APP".
std::string ApplicationFileName();
// One line of the echo box: 23 blanks, the border, the label padded to 25
// characters, the border (50 characters in all).
std::string EchoBoxRow(std::string_view label);
std::string EchoBoxTop();
std::string EchoBoxBottom();
// Entries 1 to 43, each line ended by CR LF, one write per line.
void WriteApplicationBody(CheckedFile& file);
