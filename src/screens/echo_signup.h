#pragma once

void RunEchoSignUp();
