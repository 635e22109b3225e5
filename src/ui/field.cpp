#include "ui/field.h"

void EditField(int16_t, int16_t, int16_t, int, int, std::string_view, char, std::string&) {}
