// The Tradox search to a fixed depth from a few positions: nodes and nodes
// per second. The search stops itself as soon as the iteration after the
// asked depth begins, so each position is searched to exactly that depth.
//
//   bench_search [depth]   (default 13; odd depths from 5)
#include <stdio.h>
#include <stdlib.h>

#include <chrono>

#include "perft.h"
#include "search.h"
#include "table.h"

int main(int argc, char** argv) {
    const int depth = argc > 1 ? atoi(argv[1]) : 13;
    static const char* const kPositions[][2] = {
        {"start", "bbbbbbbbbbbb........wwwwwwwwwwwww"},
        {"opening", "bbbbb..bbbbb..b....ww.w.wwwwwwwww"},
        {"middle game", "..bbbb...b.bw....wb.w.....wbw.www"},
        {"kings", ".W...w.b...b....w....wb....b..www"},
        {"ending", "....B.....b.......W.........w...b"},
    };
    tradox::AllocateHashTable(64);
    tradox::InitZobristKeysWithSeed(1);
    printf("%-12s %6s %12s %9s %12s\n", "position", "depth", "nodes", "ms", "nodes/s");
    double allNodes = 0, allMs = 0;
    for (const auto& p : kPositions) {
        tradox::Board b;
        int side;
        if (!tradox::BoardFromPositionString(p[1], b, side)) continue;
        tradox::SetStopHook(depth + 2, 1);
        const auto start = std::chrono::steady_clock::now();
        char info[tradox::kInfoTextSize];
        tradox::IterativeDeepening(b, side, 1e9, info, sizeof info, tradox::StopSource{});
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        printf("\n%-12s %6d %12u %9.1f %12.0f\n", p[0], tradox::LastCompletedDepth(), tradox::gNodeCounter, ms,
               tradox::gNodeCounter / (ms > 0 ? ms / 1000.0 : 1e-6));
        fflush(stdout);
        allNodes += tradox::gNodeCounter;
        allMs += ms;
    }
    printf("%-12s %6s %12.0f %9.1f %12.0f\n", "all", "", allNodes, allMs, allNodes / (allMs > 0 ? allMs / 1000.0 : 1e-6));
    tradox::FreeHashTable();
    return 0;
}
