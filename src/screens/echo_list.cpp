#include "screens/echo_list.h"

void ShowEchoList() {}
