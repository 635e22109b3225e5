// One line of the benchmark table: every benchmark program prints its
// figures with PrintFigure, and bench/run.sh gathers them into one table.
#pragma once

#include <string>

struct Figure {
    std::string Name;   // short, lower case, words joined by '_'
    double Value;       // NaN when the figure could not be taken
    std::string Unit;
    std::string What;   // what was measured, in a few words (one line)
};

// Prints the figure as one tab-separated line: name, value, unit, what.
void PrintFigure(const Figure& figure);
// A figure that could not be taken, with the reason in place of the value.
void PrintMissing(const std::string& name, const std::string& unit, const std::string& why);
