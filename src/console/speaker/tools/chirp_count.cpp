// Counts the chirps in a recording of the speaker: 16-bit mono samples at
// 48 kHz (what parec records with --format=s16le --channels=1 --rate=48000),
// from the file named or standard input. A chirp is a run of samples that
// are not silent, with no silence of more than 200 samples inside it;
// prints each one's start, length and distance from the one before, then
// the count. A check of recordings; the tests do not run it.
//   chirp_count [recording.raw]
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int Rate = 48000;
constexpr int64_t LongestGapInside = 200;

struct Chirp {
    int64_t First;
    int64_t End;
};

}  // namespace

int main(int argc, char** argv) {
    std::FILE* in = argc > 1 ? std::fopen(argv[1], "rb") : stdin;
    if (!in) {
        std::fprintf(stderr, "chirp_count: cannot open %s\n", argv[1]);
        return 1;
    }
    std::vector<Chirp> chirps;
    int16_t samples[4096];
    int64_t at = 0;
    size_t got;
    while ((got = std::fread(samples, sizeof samples[0], sizeof samples / sizeof samples[0], in)) > 0) {
        for (size_t i = 0; i < got; ++i, ++at) {
            if (samples[i] == 0) continue;
            if (chirps.empty() || at - chirps.back().End >= LongestGapInside)
                chirps.push_back({at, at + 1});
            else
                chirps.back().End = at + 1;
        }
    }
    for (size_t i = 0; i < chirps.size(); ++i) {
        std::printf("at %10.4f s  %6lld samples", static_cast<double>(chirps[i].First) / Rate,
                    static_cast<long long>(chirps[i].End - chirps[i].First));
        if (i > 0)
            std::printf("  %8.3f ms after the one before",
                        static_cast<double>(chirps[i].First - chirps[i - 1].First) * 1000 / Rate);
        std::printf("\n");
    }
    std::printf("%zu chirps\n", chirps.size());
    return 0;
}
