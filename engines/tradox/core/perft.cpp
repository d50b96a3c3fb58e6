// Perft and the position-string reader.
#include "perft.h"

#include <string.h>

namespace tradox {

namespace {

// Each depth uses its own list in lists, so the recursion never overwrites a parent's moves while
// the parent is still iterating them.
uint64_t PerftInner(Board& b, int side, int depth, std::vector<MoveList>& lists) {
    MoveList& moves = lists[depth];
    moves.clear();
    GenerateMoves(b, moves, side);
    // At the last ply the move count is the leaf count, so no move is made there.
    if (depth == 1) return moves.size();
    uint64_t total = 0;
    for (const PackedMove& m : moves) {
        MakeMove(b, m, side);
        total += PerftInner(b, side ^ 3, depth - 1, lists);
        UnmakeMove(b, m, side);
    }
    return total;
}

}  // namespace

uint64_t Perft(Board& b, int side, int depth) {
    // Depth 0 or below counts the position itself as one leaf.
    if (depth <= 0) return 1;
    BuildPieceLists(b);
    // gSearchPly is set to 0 for the count and restored afterwards, so the caller's ply is
    // unchanged.
    const int savedPly = gSearchPly;
    gSearchPly = 0;
    // Depth+1 lists are created so that index depth is valid.
    std::vector<MoveList> lists(static_cast<size_t>(depth) + 1);
    const uint64_t n = PerftInner(b, side, depth, lists);
    gSearchPly = savedPly;
    return n;
}

bool BoardFromPositionString(const char* text, Board& b, int& side) {
    if (!text) return false;
    Board n;
    ClearBoard(n);
    for (int i = 0; i < 32; ++i) {
        int code;
        // Any other character rejects the string. Because the terminator also fails here, a short
        // string is rejected before text[32] is read.
        switch (text[i]) {
            case 'w': code = kWhiteMan; break;
            case 'W': code = kWhiteKing; break;
            case 'b': code = kBlackMan; break;
            case 'B': code = kBlackKing; break;
            case '.': code = kEmpty; break;
            default: return false;  // also the end of a short string
        }
        n.cell[CellOfStringIndex(i)] = code;
    }
    if (text[32] != 'w' && text[32] != 'b') return false;
    // The board is built in a local copy and copied out only once all 33 characters are valid.
    b = n;
    side = text[32] == 'w' ? kWhite : kBlack;
    return true;
}

}  // namespace tradox
