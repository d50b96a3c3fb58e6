// Static evaluation: material (man 100, king 300), fixed patterns for men on
// particular squares weighted by the number of men the side still has, and
// bonuses for kings that command one of five diagonals.
#pragma once

#include "bitboard.h"

namespace quintarr {

enum { kWinScore = 4600 };

// The score of a position for side 1 (White) or 2 (Black): White's sum minus
// Black's for White, the other way round for Black. A position in which Black
// has no piece is +4600 for White and -4600 for Black (a position without
// white pieces is decided by the caller).
int Evaluate(const Position& p, int side);

// The position turned through 180 degrees with the colours exchanged (square
// n becomes square 63 - n); the key is left as it is.
Position TurnAndSwap(const Position& p);

}  // namespace quintarr
