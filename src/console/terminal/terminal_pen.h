// The writer's pen: where the terminal's cursor goes and the rendition it
// writes in, each changed by the shortest way the terminal's capabilities
// offer (terminal_writer.h has the screen's update that uses them).
#pragma once

#include <string>

#include "console/terminal/terminal_writer.h"

// A blank cell.
bool TermIsBlank(const TermCell& cell);

// Whether a shown cell already is the target's. A cell not known (glyph 0)
// matches nothing; a blank counts with its whole rendition, the foreground
// too, as it was drawn: what the terminal holds for each cell stays as it was.
bool TermMatches(const TermCell& shown, const TermCell& target);

// The cell's character as the terminal takes it (UTF-8 where it does).
void TermAppendGlyph(const TermCaps& caps, char32_t glyph, std::string& out);

// `step` `times` times.
std::string TermRepeated(const std::string& step, int times);

// Brings the pen's rendition to `to` by the shorter of a change and a reset.
void TermSetLook(const TermCaps& caps, TermPen& pen, const TermLook& to, std::string& out);

// Moves the cursor to (column, row) by the shortest way: an absolute move,
// relative steps, a carriage return, or cells written again as they are.
void TermMoveTo(const TermCaps& caps, TermPen& pen, TermShown& shown, const TermScreen& target, int column, int row,
                std::string& out);
