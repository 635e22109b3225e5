#include "ui/prompt.h"

#include "console/console.h"

void PressEnterPrompt() { GetKey(); }
