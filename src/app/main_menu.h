#pragma once

#include <cstdint>

// The program: the intro once, then the main menu until Quit or Escape.
[[noreturn]] void RunMainMenu();
// Draws the main screen and runs the menu and the chosen screens until Quit
// or Escape; returns with the items released.
void MainMenuLoop();
// Clears the screen and draws the banner in a colour drawn afresh.
void DrawMainScreen();
// The banner colour for a generator seeded with `seed`: 1 to 14.
int BannerColourForSeed(uint32_t seed);
