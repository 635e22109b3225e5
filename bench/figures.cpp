#include "figures.h"

#include <cmath>
#include <cstdio>

void PrintFigure(const Figure& f) {
    if (std::isnan(f.Value)) {
        std::printf("%s\tn/a\t%s\t%s\n", f.Name.c_str(), f.Unit.c_str(), f.What.c_str());
    } else {
        std::printf("%s\t%.6g\t%s\t%s\n", f.Name.c_str(), f.Value, f.Unit.c_str(), f.What.c_str());
    }
    std::fflush(stdout);
}

void PrintMissing(const std::string& name, const std::string& unit, const std::string& why) {
    PrintFigure({name, std::nan(""), unit, "not measured: " + why});
}
