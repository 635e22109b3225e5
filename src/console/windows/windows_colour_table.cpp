#include "console/windows/windows_colour_table.h"

#include "console/colour_quantise.h"
#include "console/vga_palette.h"

void ColourTableOf(const DacEntry* palette, uint32_t table[16]) {
    for (int c = 0; c < 16; ++c) {
        const DacEntry& dac = palette[TextColourDacIndex[c]];
        table[c] = static_cast<uint32_t>(DacTo8Bit(dac.Red)) | static_cast<uint32_t>(DacTo8Bit(dac.Green)) << 8 |
                   static_cast<uint32_t>(DacTo8Bit(dac.Blue)) << 16;
    }
}

bool ColourTableUsable(const uint32_t table[16]) {
    for (int c = 0; c < 16; ++c)
        if (table[c] != 0) return true;
    return false;
}
