// Pomix benchmark: perft leaves per second from the initial position and
// fixed-depth search nodes per second from a few positions, for the rule
// build this program is linked with. Usage: bench_pomix_<build> [perft depth]
// [search depth].
#include <stdio.h>
#include <stdlib.h>

#include <chrono>

#include "board.h"
#include "engine.h"
#include "hash_table.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int perftDepth = argc > 1 ? atoi(argv[1]) : 9;
    const int searchDepth = argc > 2 ? atoi(argv[2]) : 14;
    printf("Pomix build: %s\n", pomix::EngineName());

    for (int depth = 1; depth <= perftDepth; ++depth) {
        pomix::InitBoard();
        const auto start = std::chrono::steady_clock::now();
        const uint64_t leaves = pomix::Perft(depth);
        const double s = Seconds(start);
        printf("perft %2d  %12llu leaves  %8.3f s  %10.0f leaves/s\n", depth, static_cast<unsigned long long>(leaves),
               s, s > 0 ? leaves / s : 0.0);
    }

    const char* positions[] = {
        "bbbbbbbbbbbb........wwwwwwwwwwwww",  // initial position
        "bbbb.bbbbbb..b....w.w..wwwwwwwwwb",  // early middle game
        "..b.b.b..b....b...w....w.w..w..Ww",  // king and men
        ".B......b...b.......w...w...W...w",  // kings and men, few pieces
    };
    pomix::SetFixedSeed(1);
    pomix::Initialize(nullptr, 64);
    pomix::SetFixedDepth(searchDepth);
    uint64_t totalNodes = 0;
    double totalSeconds = 0;
    for (const char* p : positions) {
        pomix::SetupBoard(p);
        const auto start = std::chrono::steady_clock::now();
        const char* move = pomix::Think();
        const double s = Seconds(start);
        const uint64_t nodes = pomix::NodeCount;
        totalNodes += nodes;
        totalSeconds += s;
        printf("search depth %d  %-34s  %-14s score %6d  %10llu nodes  %7.3f s  %10.0f nodes/s\n", searchDepth, p,
               move ? move : "(none)", static_cast<int>(pomix::LastScore()), static_cast<unsigned long long>(nodes), s,
               s > 0 ? nodes / s : 0.0);
    }
    printf("search total  %llu nodes  %.3f s  %.0f nodes/s\n", static_cast<unsigned long long>(totalNodes), totalSeconds,
           totalSeconds > 0 ? totalNodes / totalSeconds : 0.0);
    pomix::OnExit();
    return 0;
}
