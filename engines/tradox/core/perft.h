// Leaf counts of the move generator (every capture order counted), for the
// tests and the benchmark.
#pragma once

#include <stdint.h>

#include "board.h"

namespace tradox {

// Counts the leaves `depth` plies below the position; builds the piece
// lists first.
uint64_t Perft(Board& b, int side, int depth);

// Reads a PositionString (32 squares and the side to move); false, with
// the board untouched, for a string that is not one.
bool BoardFromPositionString(const char* text, Board& b, int& side);

}  // namespace tradox
