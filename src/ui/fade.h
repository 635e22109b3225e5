#pragma once

// Darkens the whole palette over 64 display frames, then resets the text mode.
void FadeToBlack();
