#include "figures.h"

#include <cmath>
#include <cstdio>

namespace {

// One line of the table: the first line of the text, tabs made blanks.
std::string OneLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    for (char& c : line)
        if (c == '\t') c = ' ';
    return line;
}

}  // namespace

void PrintFigure(const Figure& f) {
    std::string what = OneLine(f.What);
    if (std::isnan(f.Value)) {
        std::printf("%s\tn/a\t%s\t%s\n", f.Name.c_str(), f.Unit.c_str(), what.c_str());
    } else {
        std::printf("%s\t%.6g\t%s\t%s\n", f.Name.c_str(), f.Value, f.Unit.c_str(), what.c_str());
    }
    std::fflush(stdout);
}

void PrintMissing(const std::string& name, const std::string& unit, const std::string& why) {
    PrintFigure({name, std::nan(""), unit, "not measured: " + why});
}
