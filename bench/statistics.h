// Small helpers the benchmark programs share: summaries of repeated
// measurements, and running the benchmarks a program names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class PtyTerminal;

double Ms(int64_t microseconds);
// NaN for no values.
double Median(std::vector<double> values);
double Mean(const std::vector<double>& values);
double Max(const std::vector<double>& values);
// Largest less smallest.
double Spread(const std::vector<double>& values);

// True once anything but blanks stands on the terminal's screen.
bool AnyText(const PtyTerminal& term);

struct Benchmark {
    const char* Name;
    void (*Run)();
};

// Runs the benchmarks named on the command line, or all of them.
int RunBenchmarks(const Benchmark* benchmarks, size_t count, int argc, char** argv);
template <size_t N>
int RunBenchmarks(const Benchmark (&benchmarks)[N], int argc, char** argv) {
    return RunBenchmarks(benchmarks, N, argc, argv);
}
