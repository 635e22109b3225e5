#pragma once

#include "console/console.h"

extern const DacEntry VgaTextColours[16];
extern const uint8_t TextColourDacIndex[16];
DacEntry DefaultDacEntry(int index);
