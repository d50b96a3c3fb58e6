// Move-path enumeration for measuring and checking the move generator.
#pragma once

#include <stdint.h>

namespace vorantex {

// The number of move sequences of the given length from the current
// position (captures compulsory; each capture record the generator lists
// counts once). The position is left as it was.
uint64_t Perft(int depth);

}  // namespace vorantex
