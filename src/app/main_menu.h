#pragma once

// The program: the intro once, then the main menu until Quit or Escape.
// afterStart, when given, runs once the console is up (before the intro).
[[noreturn]] void RunMainMenu(void (*afterStart)() = nullptr);
// Draws the main screen and runs the menu and the chosen screens until Quit
// or Escape; returns with the items released.
void MainMenuLoop();
