#pragma once

// The program: the intro once, then the main menu until Quit or Escape.
[[noreturn]] void RunMainMenu();
// Draws the main screen and runs the menu and the chosen screens until Quit
// or Escape; returns with the items released.
void MainMenuLoop();
