// The common 8x8 board model of the host, the main engine and the endgame
// generator: 45 cells of which 32 are playable, diagonal steps of -5, -4, +4
// and +5 cells, cell flags, piece lists and the move record. Each deliverable
// keeps its own board built on these definitions.
#pragma once

#include <stdint.h>

// Cell flags, tested as masks.
enum CellFlag : uint32_t {
    CellOff = 0,
    CellEmpty = 1,
    CellWhite = 2,
    CellBlack = 4,
    CellKing = 8,
    CellWhiteMan = 2,
    CellBlackMan = 4,
    CellWhiteKing = 10,
    CellBlackKing = 12,
};

enum { kBoardCells = 45, kPlayableSquares = 32, kPieceListSize = 16, kMaxCaptures = 12 };

// Diagonal steps: -5 and -4 lead towards rank 8, +4 and +5 towards rank 1.
enum : int { StepUpLeft = -5, StepUpRight = -4, StepDownLeft = 4, StepDownRight = 5 };

struct BoardCell {
    uint32_t flags;
    // The owner's piece-list entry that refers to this cell; meaningful only
    // while the cell holds a piece.
    BoardCell** slot;
};

struct MoveRecord {
    BoardCell* from;
    BoardCell* to;  // may equal from: a king can capture round a loop
    uint8_t promotion;
    // Captured cells in jump order; null after the last one when fewer than 12.
    BoardCell* captured[kMaxCaptures];
    // Flags each captured cell had before the move.
    uint32_t capturedFlags[kMaxCaptures];
    int32_t sortKey;
};

// CellTable: row 0 = rank 8 .. row 7 = rank 1, column 0 = file a .. 7 = file h;
// a dark square holds its cell number, a light square 0.
inline constexpr int CellTable[64] = {
    0,  5,  0,  6,  0,  7,  0,  8,   //
    9,  0,  10, 0,  11, 0,  12, 0,   //
    0,  14, 0,  15, 0,  16, 0,  17,  //
    18, 0,  19, 0,  20, 0,  21, 0,   //
    0,  23, 0,  24, 0,  25, 0,  26,  //
    27, 0,  28, 0,  29, 0,  30, 0,   //
    0,  32, 0,  33, 0,  34, 0,  35,  //
    36, 0,  37, 0,  38, 0,  39, 0,   //
};

// SquareOrder: the playable cells in ascending order; index i is the i-th
// square of a PositionString and square number i + 1.
inline constexpr int SquareOrder[32] = {5,  6,  7,  8,  9,  10, 11, 12, 14, 15, 16,
                                        17, 18, 19, 20, 21, 23, 24, 25, 26, 27, 28,
                                        29, 30, 32, 33, 34, 35, 36, 37, 38, 39};

inline constexpr bool IsPlayableCell(int cell) {
    return cell >= 5 && cell <= 39 && cell != 13 && cell != 22 && cell != 31;
}
