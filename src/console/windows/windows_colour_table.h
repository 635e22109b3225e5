// The console's colour table (sixteen COLORREF values, 0x00BBGGRR, in the
// PC's colour order, which is the console's) for the DAC palette.
#pragma once

#include <cstdint>

#include "console/console.h"

void ColourTableOf(const DacEntry* palette, uint32_t table[16]);
// A table of zeros is what a console without a real colour table reports.
bool ColourTableUsable(const uint32_t table[16]);
