#pragma once

void ShowQuitScreen();

// The three lines under the quit banner: the hub board, the network, and
// where to get the program.
extern const char* const QuitAdvertisement[3];
