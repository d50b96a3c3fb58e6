// Perft of the Tradox move generator from the initial position, every
// capture order counted, with leaves per second.
//
//   bench_perft [deepest depth]   (default 10)
#include <stdio.h>
#include <stdlib.h>

#include <chrono>

#include "perft.h"

int main(int argc, char** argv) {
    const int deepest = argc > 1 ? atoi(argv[1]) : 10;
    // Published Russian counts (capture orders counted).
    static const unsigned long long kExpected[] = {0,      7,      49,      302,      1469,     7482,
                                                   37986,  190146, 929905,  4570667,  22450628};
    tradox::Board b;
    int side;
    if (!tradox::BoardFromPositionString("bbbbbbbbbbbb........wwwwwwwwwwwww", b, side)) return 1;
    printf("%5s %14s %14s %10s %14s\n", "depth", "leaves", "published", "ms", "leaves/s");
    for (int depth = 1; depth <= deepest; ++depth) {
        const auto start = std::chrono::steady_clock::now();
        const unsigned long long n = tradox::Perft(b, side, depth);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const unsigned long long expected = depth <= 10 ? kExpected[depth] : 0;
        printf("%5d %14llu %14llu %10.1f %14.0f%s\n", depth, n, expected, ms, n / (ms > 0 ? ms / 1000.0 : 1e-6),
               expected && n != expected ? "  MISMATCH" : "");
        fflush(stdout);
    }
    return 0;
}
