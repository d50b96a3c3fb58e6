// Measures the English-checkers move generator of the Vorantex engine core:
// perft from the start position, printing leaves and makes per second.
//
//   bench_perft [max depth]   (default 10; published counts are checked)
#include <stdio.h>
#include <stdlib.h>

#include "platform.h"
#include "vorantex_core.h"

using namespace vorantex;

int main(int argc, char** argv) {
    static const unsigned long long kPublished[] = {1,       7,        49,        302,        1469,    7361,
                                                    36768,   179740,   845931,    3963680,    18391564,
                                                    85242128};
    const int maxDepth = argc > 1 ? atoi(argv[1]) : 10;
    AllocateHashTable(1);
    DrawZobristKeys();
    SetInitialPosition();
    printf("%5s %12s %9s %14s %14s  %s\n", "depth", "leaves", "ms", "leaves/s", "makes/s", "check");
    int failures = 0;
    for (int depth = 1; depth <= maxDepth; ++depth) {
        Nodes = 0;
        const uint32_t start = plat::GetTickCount();
        const unsigned long long leaves = Perft(depth);
        const uint32_t ms = plat::GetTickCount() - start;
        const double seconds = ms > 0 ? ms / 1000.0 : 0.0005;
        const bool known = depth < static_cast<int>(sizeof kPublished / sizeof kPublished[0]);
        const char* check = !known ? "-" : leaves == kPublished[depth] ? "ok" : "WRONG";
        failures += known && leaves != kPublished[depth];
        printf("%5d %12llu %9u %14.0f %14.0f  %s\n", depth, leaves, ms, leaves / seconds, Nodes / seconds, check);
        fflush(stdout);
    }
    return failures ? 1 : 0;
}
