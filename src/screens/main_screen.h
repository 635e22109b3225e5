// The main screen: the network's name in block letters over the rule, in a
// colour drawn afresh every time.
#pragma once

#include <cstdint>

// Clears the screen and draws the banner in a colour drawn afresh.
void DrawMainScreen();
// The banner colour for a generator seeded with `seed`: 1 to 14.
int BannerColourForSeed(uint32_t seed);
