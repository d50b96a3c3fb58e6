// Fixed-depth search speed of the Sovelianda engine: each position searched
// at depths 1..D with the full window (no time limit), nodes per second.
// Usage: sovelianda_bench_search [depth, 12 by default]
#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>

#include "board.h"
#include "search.h"
#include "trans_table.h"

int main(int argc, char** argv) {
    const int maxDepth = argc > 1 ? atoi(argv[1]) : 12;
    const char* positions[] = {
        "bbbbbbbbbbbb........wwwwwwwwwwwww",  // start
        "bbbbbbbb.bb..b.....w.w.wwwwwwwwwb",  // early middle game
        "..b.bb.b..b....bw.w..w..ww.w..w.w",  // middle game
        "....B......b..........w...W.....w",  // kings ending
    };
    sov::InitTables();
    sov::HashSizeMB = 64;
    sov::AllocateHashTable();
    static std::atomic<int> noStop{0};
    sov::SetStopFlag(&noStop);
    uint64_t totalNodes = 0;
    double totalSeconds = 0;
    for (const char* p : positions) {
        sov::SetupFromText(p);
        sov::SearchPly = 0;
        sov::ClearOrderingTables();
        sov::SearchNodes = 0;
        const uint64_t key = sov::PositionKey();
        const auto start = std::chrono::steady_clock::now();
        int v = 0;
        for (int d = 1; d <= maxDepth; ++d) v = sov::AlphaBeta(key, d, -sov::kInfinity, sov::kInfinity, 1);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        char move[16];
        sov::MoveToInfoText(sov::BestMove, move, sizeof move);
        printf("%s  depth %d  score %6d  move %-6s  nodes %10u  %7.3f s  %8.0f k nodes/s\n", p, maxDepth, v, move,
               sov::SearchNodes, seconds, seconds > 0 ? sov::SearchNodes / seconds / 1e3 : 0.0);
        totalNodes += sov::SearchNodes;
        totalSeconds += seconds;
    }
    printf("total: %llu nodes, %.3f s, %.0f k nodes/s\n", static_cast<unsigned long long>(totalNodes), totalSeconds,
           totalSeconds > 0 ? totalNodes / totalSeconds / 1e3 : 0.0);
    return 0;
}
