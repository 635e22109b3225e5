#include "ui/fade.h"

#include <cstdint>

#include "console/console.h"

namespace {

constexpr int FadePasses = 64;  // a 6-bit component reaches 0 in at most 64 steps

uint8_t Darker(uint8_t component) { return component > 0 ? static_cast<uint8_t>(component - 1) : 0; }

}  // namespace

void FadeToBlack() {
    for (int pass = 0; pass < FadePasses; ++pass) {
        // One step per display frame, made at the start of the retrace so that
        // no frame shows half a step.
        WaitForRetrace();
        for (int index = 0; index < 256; ++index) {
            DacEntry entry = ReadDac(index);
            entry.Red = Darker(entry.Red);
            entry.Green = Darker(entry.Green);
            entry.Blue = Darker(entry.Blue);
            WriteDac(index, entry);
        }
    }
    ResetTextMode();
}
