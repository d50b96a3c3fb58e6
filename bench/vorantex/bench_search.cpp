// Measures the Vorantex search (English checkers build): a search of fixed
// depth from several positions, printing nodes and nodes per second.
//
//   bench_search [shown depth]   (default 15; odd depths 1, 3, 5, ...)
#include <stdio.h>
#include <stdlib.h>

#include "platform.h"
#include "search.h"
#include "vorantex_core.h"

using namespace vorantex;

// Search reports are taken and dropped, so that the measure is the search.
static void EI_CALL DropReport(int, int, int, const char*, const char*) {}

int main(int argc, char** argv) {
    const int depth = argc > 1 ? atoi(argv[1]) : 15;
    static const char* const kPositions[][2] = {
        {"start", "bbbbbbbbbbbb........wwwwwwwwwwwww"},
        {"opening", "bbbbb..bbbbb..b....ww.w.wwwwwwwww"},
        {"middle game", "..bbbb...b.bw....wb.w.....wbw.www"},
        {"kings", ".W...w.b...b....w....wb....b..www"},
        {"ending", "....B.....b.......W.........w...b"},
    };
    AllocateHashTable(64);
    DrawZobristKeys();
    // No time limit, no book, no early answer: every search goes to the depth.
    Analysing = true;
    InfoCallback = DropReport;
    MaxDepthIndex = depth;
    printf("%-12s %6s %12s %9s %12s  %s\n", "position", "depth", "nodes", "ms", "nodes/s", "move score");
    double allNodes = 0;
    uint32_t allMs = 0;
    for (const auto& p : kPositions) {
        if (!PositionFromText(p[1])) continue;
        ResetMoveList();
        const uint32_t start = plat::GetTickCount();
        MoveRecord* m = SearchRoot();
        const uint32_t ms = plat::GetTickCount() - start;
        char text[kMoveTextSize] = "-";
        if (m) MoveToText(m, text);
        const double seconds = ms > 0 ? ms / 1000.0 : 0.0005;
        printf("%-12s %6d %12.0f %9u %12.0f  %s %d\n", p[0], LastCompletedDepth, Nodes, ms, Nodes / seconds, text,
               SideToMove ? RootScore : -RootScore);
        fflush(stdout);
        allNodes += Nodes;
        allMs += ms;
    }
    printf("%-12s %6s %12.0f %9u %12.0f\n", "all", "", allNodes, allMs, allNodes / (allMs > 0 ? allMs / 1000.0 : 0.0005));
    return 0;
}
