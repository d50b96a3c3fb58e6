// Pieces of the board-array interface (getmove, islegal, enginecommand)
// that the engines exporting it share: the move record written from an
// engine's move, and the reading of a command line.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "board_array.h"

namespace engine_common {

// One move as the record describes it, in the engine's own cells; cellToXY
// gives the array square (x, y) of a cell.
struct RecordedMove {
    int jumps = 0;  // captured pieces, 0 for a quiet move
    int oldpiece = 0, newpiece = 0;
    int fromCell = 0, toCell = 0;
    int capturedCell[12] = {};
    int capturedCode[12] = {};
    int landingCell[12] = {};  // the square after capture i + 1
};

// Writes the record of a move: jumps, the piece before and after, from and
// to; for a capture the captured squares and pieces in capture order and
// path[1..jumps] the landing squares; for a quiet move path[1] = to. path
// has room for eleven landings after path[0], which is never written: the
// landing after a twelfth capture is `to`, which the record holds already.
// Entries past those named keep what they held.
template <typename CellToXY>
void WriteMoveRecord(HostMoveRecord& r, const RecordedMove& m, CellToXY cellToXY) {
    const int jumps = m.jumps < 0 ? 0 : m.jumps > 12 ? 12 : m.jumps;
    r.jumps = jumps;
    r.newpiece = m.newpiece;
    r.oldpiece = m.oldpiece;
    cellToXY(m.fromCell, r.from);
    cellToXY(m.toCell, r.to);
    if (jumps == 0) {
        cellToXY(m.toCell, r.path[1]);
        return;
    }
    for (int i = 1; i <= jumps; ++i) {
        cellToXY(m.capturedCell[i - 1], r.del[i - 1]);
        r.delpiece[i - 1] = m.capturedCode[i - 1];
        if (i < 12) cellToXY(m.landingCell[i - 1], r.path[i]);
    }
}

// enginecommand's words: up to three, split at white space, each at most
// kWordSize - 1 characters (a longer word is cut there); missing words are
// empty.
struct CommandWords {
    enum { kWordSize = 256 };
    char first[kWordSize] = "", second[kWordSize] = "", third[kWordSize] = "";
    explicit CommandWords(const char* command) {
        if (command) sscanf(command, "%255s %255s %255s", first, second, third);
    }
};

// The size "set hashsize N" asks for: N read as a decimal number; 0 when N
// is 0 or not a number (the size then stays as it is); above maxMB, or
// negative, maxMB.
inline int HashSizeFromCommand(const char* word, int maxMB) {
    char* end = nullptr;
    const long long n = strtoll(word, &end, 10);
    if (end == word || n == 0) return 0;
    return n >= 1 && n <= maxMB ? static_cast<int>(n) : maxMB;
}

}  // namespace engine_common
