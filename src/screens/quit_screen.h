#pragma once

void ShowQuitScreen();
