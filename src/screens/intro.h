#pragma once

void ShowIntro(int firstRow, int lastRow);
