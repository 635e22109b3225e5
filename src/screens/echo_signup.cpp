#include "screens/echo_signup.h"

void RunEchoSignUp() {}
