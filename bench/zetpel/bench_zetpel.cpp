// Zetpel benchmark: perft from the initial position (leaves per second) and
// fixed-depth searches from a few positions (evaluated leaves per second).
// Usage: bench_zetpel [perft depth, default 10] [search depth, default 10]
#include <stdio.h>
#include <stdlib.h>

#include <chrono>

#include "board.h"
#include "engine.h"
#include "search.h"

using namespace zetpel;

namespace {

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int perftDepth = argc > 1 ? atoi(argv[1]) : 10;
    const int searchDepth = argc > 2 ? atoi(argv[2]) : 10;

    printf("Zetpel perft from the initial position\n");
    for (int depth = 1; depth <= perftDepth; ++depth) {
        ResetBoard();
        const auto start = std::chrono::steady_clock::now();
        const uint64_t leaves = Perft(depth);
        const double s = Seconds(start);
        printf("  depth %2d  %14llu leaves  %8.3f s  %8.2f M leaves/s\n", depth, static_cast<unsigned long long>(leaves),
               s, s > 0 ? leaves / s / 1e6 : 0.0);
    }

    const char* positions[] = {
        "bbbbbbbbbbbb........wwwwwwwwwwwww",  // initial
        "bbbbbbb.bbb..b...w..w.wwwww.wwwwb",  // early middle game
        "..b.b.b....bb...W...w...w.w....Bw",  // kings on both sides
    };
    printf("Zetpel search to a fixed depth (%d plies)\n", searchDepth);
    Initialization(nullptr, 64);
    for (const char* p : positions) {
        SetupBoard(p);
        if (GenerateRootMoves() < 2) continue;
        maximumDepth = searchDepth + 1;
        analysingFlag.store(true);  // no time limit
        const auto start = std::chrono::steady_clock::now();
        const int score = sideToMove == kWhite ? SearchRootWhite(0) : SearchRootBlack(0);
        const double s = Seconds(start);
        analysingFlag.store(false);
        char text[kMoveTextSize];
        MoveToText(&moveStack[0], text);
        printf("  %s  best %-12s score %7d  %12llu leaves  %8.3f s  %8.2f M leaves/s\n", p, text, score,
               static_cast<unsigned long long>(nodeCounter), s, s > 0 ? nodeCounter / s / 1e6 : 0.0);
    }
    OnExit();
    return 0;
}
