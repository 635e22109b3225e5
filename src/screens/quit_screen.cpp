#include "screens/quit_screen.h"

void ShowQuitScreen() {}
