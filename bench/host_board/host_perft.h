// Perft of the host's move generator: the number of leaf positions of the
// legal-move tree of a depth, with make and unmake on the host board. Used by
// the benchmark and by the tests.
#pragma once

#include <stdint.h>

#include <vector>

#include "rules.h"

inline uint64_t HostPerft(int depth) {
    if (depth <= 0) return 1;
    int n = GenerateLegalMoves();
    if (depth == 1) return static_cast<uint64_t>(n);
    // The list is global and every level rebuilds it: keep this level's moves.
    std::vector<MoveRecord> moves(HostMoveList, HostMoveListEnd);
    uint64_t leaves = 0;
    for (const MoveRecord& m : moves) {
        bool white = SideToMove == kWhiteToMove;
        if (white) {
            MakeWhiteMove(&m);
        } else {
            MakeBlackMove(&m);
        }
        SideToMove = white ? kBlackToMove : kWhiteToMove;
        leaves += HostPerft(depth - 1);
        SideToMove = white ? kWhiteToMove : kBlackToMove;
        if (white) {
            UnmakeWhiteMove(&m);
        } else {
            UnmakeBlackMove(&m);
        }
    }
    return leaves;
}
