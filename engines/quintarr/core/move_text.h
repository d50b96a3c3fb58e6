// Move texts between the host and the engine. A quiet move is the two square
// names ("c3d4"); a capture is the origin, then ':' and each captured square
// in the order taken, then ':' and the landing square ("c3:d4:e5"). The text
// is written from the path the generator recorded with the move, so a capture
// that ends on its own starting square names that square first and last.
#pragma once

#include <cstddef>

#include "moves.h"

namespace quintarr {

enum { kMoveTextSize = 128 };
// Longest opponent move text read; anything longer is refused.
enum { kMaxMoveTextLength = 120 };

// Writes the text of a move into out (size bytes, always terminated when
// size > 0). Returns the text's length, or -1 when it did not fit.
int MoveToText(const Move& m, char* out, std::size_t size);

// A move text read the way the host reads it: the origin in the first two
// characters, the landing square in the last two and, for a capture
// ("xx:yy:...:zz"), the set of squares named between the colons.
struct MoveTextKey {
    int from;         // bit numbers
    int to;
    Mask captured;    // empty for a quiet move
};
// False for a null, too short, too long or malformed text.
bool ReadMoveText(const char* text, MoveTextKey* key);

// The first move of the list with that origin, landing square and set of
// captured squares; -1 when there is none.
int FindMove(const MoveList& list, const MoveTextKey& key);

}  // namespace quintarr
