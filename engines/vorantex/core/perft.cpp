/*
 * Counts move sequences by recursively generating moves on the shared move stack, playing each one
 * and undoing it, so the position and the stack pointer end as they began.
 */
#include "perft.h"

#include "engine_board.h"
#include "english_moves.h"

namespace vorantex {

namespace {

uint64_t PerftAt(int depth, int ply) {
    MoveRecord* first = MoveStackFree;
    const int count = GenLegalMoves();
    MoveRecord* end = MoveStackFree;
    uint64_t total = 0;
    // At the last ply the generated count is the answer.
    if (depth == 1) {
        total = static_cast<uint64_t>(count);
    } else {
        for (MoveRecord* m = first; m < end; ++m) {
            MakeMove(m, ply);
            // Flipped so the child generates the opponent's moves.
            SideToMove ^= 1;
            total += PerftAt(depth - 1, ply + 1);
            SideToMove ^= 1;
            UnmakeMove(m);
        }
    }
    // Releases this level's records.
    MoveStackFree = first;
    return total;
}

}  // namespace

// Depth 0 or less counts the empty sequence once.
uint64_t Perft(int depth) { return depth <= 0 ? 1 : PerftAt(depth, 0); }

}  // namespace vorantex
