// A picture of the pty harness's screen as SVG: every cell in the PC's
// sixteen text colours, characters in a monospace font, and the block,
// shade and box characters drawn as shapes so that they join across cells.
#pragma once

#include <string>

class PtyTerminal;

std::string ScreenSvg(const PtyTerminal& term);
