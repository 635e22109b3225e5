#include "screens/intro.h"

void ShowIntro(int, int) {}
