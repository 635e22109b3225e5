#pragma once

void ShowEchoList();
