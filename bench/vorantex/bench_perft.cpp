// Measures the move generator and the make and unmake of one Vorantex build:
// perft from the start position, printing leaves and makes per second. Built
// twice: bench_perft (English checkers moves) and bench_perft_russian (the
// Russian moves of the Russian give-away build).
//
//   bench_perft [max depth]   (default 10; the known counts are checked)
#include <stdio.h>
#include <stdlib.h>

#include "platform.h"
#include "vorantex_core.h"

using namespace vorantex;

int main(int argc, char** argv) {
    static const unsigned long long kEnglish[] = {1,       7,        49,        302,        1469,    7361,
                                                  36768,   179740,   845931,    3963680,    18391564,
                                                  85242128};
    // Russian rules: every capture sequence counts once.
    static const unsigned long long kRussian[] = {1, 7, 49, 302, 1469, 7482, 37986, 190146, 929905};
    const unsigned long long* kPublished = kSettings.russianRules ? kRussian : kEnglish;
    const int knownDepths = kSettings.russianRules ? sizeof kRussian / sizeof kRussian[0]
                                                   : sizeof kEnglish / sizeof kEnglish[0];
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
        const bool known = depth < knownDepths;
        const char* check = !known ? "-" : leaves == kPublished[depth] ? "ok" : "WRONG";
        failures += known && leaves != kPublished[depth];
        printf("%5d %12llu %9u %14.0f %14.0f  %s\n", depth, leaves, ms, leaves / seconds, Nodes / seconds, check);
        fflush(stdout);
    }
    return failures ? 1 : 0;
}
