// The Sovelianda engine's static evaluation.
#pragma once

#include <stdint.h>

namespace sov {

// The score of the current position for the side to move; occupied[0] is
// the number of pieces on the board and occupied[1..] their cells (as
// GenerateNodeMoves lists them).
//
// Men count 400 and kings 1000 plus a square bonus. Without a database
// object a few endings with few pieces and kings score as draws. With five
// or more pieces, positional terms weighted by the game phase (advancement,
// centre, back rank, wing balance) and, before the ending, a few fixed
// square patterns.
int32_t Evaluate(const uint8_t* occupied);

// The tables the evaluation reads, by cell.
extern const int8_t KingBonusBySquare[32];

}  // namespace sov
