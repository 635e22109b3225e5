#include "ui/fade.h"

#include "console/console.h"

void FadeToBlack() { ResetTextMode(); }
