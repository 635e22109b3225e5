// The last line of the application file: a ready-made nodelist entry for the
// applicant's board (name, location, sysop, phone, speed, flags).
#pragma once

#include <string>
#include <string_view>

#include "appfile/checked_file.h"

// Every blank becomes an underscore, in place; the length stays.
void ToNodelistName(std::string& text);
// The nodelist speed for a ModemSpeed answer: "9600" for the fast modems,
// "4800", "2400" or "1200", empty for anything else.
std::string_view NodelistSpeed(const std::string& modemSpeed);
// Turns Answers.BbsName into its nodelist form (the stored answer itself),
// then builds the line from Answers, with no line end.
std::string NodelistEntry();
// Writes NodelistEntry() to the open file with no line end.
void WriteNodelistEntry(CheckedFile& file);
