// Perft of the Sovelianda engine from the start position: leaf counts by
// depth (the published Russian counts to depth 8 are 7, 49, 302, 1469, 7482,
// 37986, 190146, 929905) and leaves per second.
// Usage: sovelianda_bench_perft [maximum depth, 9 by default]
#include <stdio.h>
#include <stdlib.h>

#include <chrono>

#include "board.h"

int main(int argc, char** argv) {
    const int maxDepth = argc > 1 ? atoi(argv[1]) : 9;
    sov::InitTables();
    sov::SetupFromText("bbbbbbbbbbbb........wwwwwwwwwwwww");
    for (int depth = 1; depth <= maxDepth; ++depth) {
        const auto start = std::chrono::steady_clock::now();
        const uint64_t leaves = sov::Perft(depth);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        printf("depth %2d  leaves %12llu  %8.3f s  %8.2f M leaves/s\n", depth, static_cast<unsigned long long>(leaves),
               seconds, seconds > 0 ? leaves / seconds / 1e6 : 0.0);
        fflush(stdout);
    }
    return 0;
}
