// The static evaluation of the Tradox engine and its material-only
// companion. Both read the board, gPieceCounts and gSearchPly, compute a
// value from Black's point of view and return it from the side to move's.
#pragma once

#include "board.h"

namespace tradox {

int Evaluate(const Board& b, int side, int alpha, int beta, bool noLazy);
int EvaluateMaterial(const Board& b, int side);

// The tables of the ending and the middle game by cell (0 off the playable
// cells they cover), for the tests.
extern const int kEndingParityTable[kCells];
extern const int kColumnParityTable[kCells];
extern const int kBackRankTable[32];

}  // namespace tradox
