// The static evaluation of the English checkers build and the two
// endgame-database probes.
#include "search.h"

namespace vorantex {

Tabelink* Database = nullptr;
int DbMaxPieces = 0;
bool NoCapturesMarker = false;
int RootDbResult[2] = {ResultUnknown, ResultUnknown};

namespace {

// Piece-square tables by cell, for White's pieces on their own cell; a
// black piece on cell c takes the entry of cell 44 - c (the board turned
// by 180 degrees). Off-board cells hold 0.
constexpr int kManTable[kBoardCells] = {
    0,  0,  0,  0,  0,          // 0-4
    0,  0,  0,  0,              // 5-8    b8 d8 f8 h8
    -5, 20, 20, 20, 0,          // 9-12   a7 c7 e7 g7, 13
    0,  1,  1,  -5,             // 14-17  b6 d6 f6 h6
    -5, 1,  1,  0,  0,          // 18-21  a5 c5 e5 g5, 22
    0,  1,  1,  -5,             // 23-26  b4 d4 f4 h4
    -5, 1,  1,  0,  0,          // 27-30  a3 c3 e3 g3, 31
    0,  0,  0,  -5,             // 32-35  b2 d2 f2 h2
    -5, 5,  5,  5,              // 36-39  a1 c1 e1 g1
    0,  0,  0,  0,  0,          // 40-44
};

constexpr int kKingTable[kBoardCells] = {
    0,  0,  0,  0,  0,          // 0-4
    -5, -5, -5, -5,             // 5-8
    -5, 0,  0,  0,  0,          // 9-12, 13
    0,  5,  5,  -5,             // 14-17
    -5, 5,  5,  0,  0,          // 18-21, 22
    0,  5,  5,  -5,             // 23-26
    -5, 5,  5,  0,  0,          // 27-30, 31
    0,  0,  0,  -5,             // 32-35
    -5, -5, -5, -5,             // 36-39
    0,  0,  0,  0,  0,          // 40-44
};

inline int TableEntry(uint32_t flags, int cell) { return (flags & CellKing) ? kKingTable[cell] : kManTable[cell]; }

int Probe(bool whiteToMove) {
    if (!Database || !Database->ops || !Database->ops->GetResult) return ResultUnknown;
    // In the give-away builds a side without pieces has won. The database is
    // not asked then: the object serves every engine of the host, and under
    // another rule set it would answer that such a side has lost.
    if constexpr (kSettings.giveaway)
        if (WhiteListEnd == WhiteList || BlackListEnd == BlackList) return ResultUnknown;
    uint8_t board[kPlayableSquares];
    for (int i = 0; i < kPlayableSquares; ++i) {
        // Seen from the side to move: for Black the board is turned by 180
        // degrees, so byte i describes square 31 - i.
        const uint32_t f = Board[SquareOrder[whiteToMove ? i : kPlayableSquares - 1 - i]].flags;
        uint8_t code = EmptyProbeSquare;
        if (f & (CellWhite | CellBlack)) {
            const bool own = (f & CellWhite) ? whiteToMove : !whiteToMove;
            if (f & CellKing)
                code = own ? SideToMoveKing : OtherSideKing;
            else
                code = own ? SideToMoveMan : OtherSideMan;
        }
        board[i] = code;
    }
    return Database->ops->GetResult(Database, board, 0);
}

}  // namespace

int Evaluate() {
    int score = Material;
    for (BoardCell** p = WhiteList; p < WhiteListEnd; ++p) score += TableEntry((*p)->flags, CellIndex(*p));
    for (BoardCell** p = BlackList; p < BlackListEnd; ++p) score -= TableEntry((*p)->flags, 44 - CellIndex(*p));
    return score;
}

int ProbeEgdbWhite() { return Probe(true); }
int ProbeEgdbBlack() { return Probe(false); }

}  // namespace vorantex
