/*
 * Reduces lists of samples to single figures, tells whether a terminal shows text, and runs a
 * program's table of benchmarks. The summaries return NaN for an empty list, so no element is read
 * that isn't there.
 */
#include "statistics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pty_terminal.h"

double Ms(int64_t microseconds) { return static_cast<double>(microseconds) / 1000.0; }

// Takes its own copy, so sorting leaves the caller's order alone. An even count averages the
// middle two: 1, 2, 4, 9 gives 3.
double Median(std::vector<double> values) {
    if (values.empty()) return std::nan("");
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Mean(const std::vector<double>& values) {
    if (values.empty()) return std::nan("");
    double sum = 0;
    for (double x : values) sum += x;
    return sum / static_cast<double>(values.size());
}

double Max(const std::vector<double>& values) {
    return values.empty() ? std::nan("") : *std::max_element(values.begin(), values.end());
}

double Spread(const std::vector<double>& values) {
    if (values.empty()) return std::nan("");
    auto [low, high] = std::minmax_element(values.begin(), values.end());
    return *high - *low;
}

bool AnyText(const PtyTerminal& term) {
    for (int r = 1; r <= term.Rows(); ++r)
        if (term.RowText(r).find_first_not_of(' ') != std::string::npos) return true;
    return false;
}

int RunBenchmarks(const Benchmark* benchmarks, size_t count, int argc, char** argv) {
    // Going through the table outermost keeps its order whatever the arguments' order, and runs a
    // benchmark named twice only once. A name that matches nothing is passed over silently.
    for (size_t b = 0; b < count; ++b) {
        bool wanted = argc < 2;
        for (int i = 1; i < argc; ++i) wanted = wanted || std::strcmp(argv[i], benchmarks[b].Name) == 0;
        if (wanted) benchmarks[b].Run();
    }
    return 0;
}
