// Quintarr benchmark: perft from the start position (depths 8-10; depth 8
// checked against the published Russian count) and from two middle-game positions,
// then fixed-depth searches. Run it pinned to a quiet core, e.g.
//   taskset -c 0 build/bench/quintarr/bench_quintarr
#include <stdio.h>

#include <atomic>
#include <chrono>

#include "bitboard.h"
#include "moves.h"
#include "next_random.h"
#include "search.h"

using namespace quintarr;

namespace {

// Seconds from since until now on the steady clock, which never steps back.
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main() {
    // Seeding and tables come before any position is parsed or searched.
    SeedRandomGenerator();
    InitTables();
    struct PerftCase {
        const char* name;
        const char* position;
        int depth;
        // Only a nonzero expected count is compared; here that is the start position at depth 8.
        unsigned long long expected;  // 0 when not published
    } perfts[] = {
        {"start", "bbbbbbbbbbbb........wwwwwwwwwwwww", 8, 929905},
        {"start", "bbbbbbbbbbbb........wwwwwwwwwwwww", 9, 0},
        {"start", "bbbbbbbbbbbb........wwwwwwwwwwwww", 10, 0},
        {"kings", "..B.b.b..b.b.....w....W.w.w..w..w", 8, 0},
        {"middle", "bbbb.bbbb.b.b...w.w..w..w.wwww.ww", 7, 0},
    };
    printf("perft\n");
    for (const PerftCase& c : perfts) {
        Position p;
        int side;
        ParsePositionString(c.position, &p, &side);
        const auto start = std::chrono::steady_clock::now();
        const uint64_t leaves = Perft(p, side, c.depth);
        const double s = Seconds(start);
        // The tag column is blank with no expected count, "(published)" on a match and
        // "(MISMATCH)" otherwise; the rate is in millions of leaves per second.
        printf("  %-7s depth %2d: %12llu leaves %s %7.3f s %8.2f M leaves/s\n", c.name, c.depth,
               static_cast<unsigned long long>(leaves),
               c.expected == 0 ? "          " : (leaves == c.expected ? "(published)" : "(MISMATCH) "), s,
               leaves / s / 1e6);
    }

    printf("search\n");
    struct SearchCase {
        const char* name;
        const char* position;
        int depth;
    } searches[] = {
        {"start", "bbbbbbbbbbbb........wwwwwwwwwwwww", 11},
        {"middle", "bbbb.bbbb.b.b...w.w..w..w.wwww.ww", 11},
        {"kings", "..B.b.b..b.b.....w....W.w.w..w..w", 9},
    };
    for (const SearchCase& c : searches) {
        Position p;
        int side;
        ParsePositionString(c.position, &p, &side);
        // Each case gets a fresh table, so no entries carry over from the case before.
        TransTable table;
        table.Allocate(64);
        // Nothing sets stop, so a search ends only at its maximum depth.
        std::atomic<bool> stop{false};
        Search search(table, stop);
        search.SetMaxDepth(c.depth);
        SearchRequest request;
        request.position = p;
        request.side = side;
        request.analysing = true;
        const auto start = std::chrono::steady_clock::now();
        const SearchResult r = search.Run(request);
        const double s = Seconds(start);
        // The depth shown is the one the search completed, not the one asked for; the move is
        // printed as its from and to square names, or "--" when none was found.
        printf("  %-7s depth %2d: %12.0f nodes %7.3f s %8.2f M nodes/s, score %d, move %s%s\n", c.name,
               search.CompletedDepth(), search.Nodes(), s, search.Nodes() / s / 1e6, search.LastScore(),
               r.found ? kTables.squareNames[r.move.path.from] : "--", r.found ? kTables.squareNames[r.move.path.to] : "");
    }
    return 0;
}
