// The Tradox engine's board: a padded array of 46 cells, the piece lists
// kept beside it, the packed move, the Russian-rules move generators and
// make/unmake.
//
// Cells (White at the bottom, moving towards lower cells):
//   row 8:  5 h8,  6 f8,  7 d8,  8 b8      row 4: 23 h4, 24 f4, 25 d4, 26 b4
//   row 7: 10 g7, 11 e7, 12 c7, 13 a7      row 3: 28 g3, 29 e3, 30 c3, 31 a3
//   row 6: 14 h6, 15 f6, 16 d6, 17 b6      row 2: 32 h2, 33 f2, 34 d2, 35 b2
//   row 5: 19 g5, 20 e5, 21 c5, 22 a5      row 1: 37 g1, 38 e1, 39 c1, 40 a1
// Every other cell is off the board and holds 16, so a diagonal step of
// +4, +5, -4 or -5 from a playable cell never leaves the array.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace tradox {

enum : int {
    kCells = 46,
    kWhite = 1,
    kBlack = 2,
    kEmpty = 0,
    kWhiteMan = 5,
    kBlackMan = 6,
    kWhiteKing = 9,
    kBlackKing = 10,
    kOffBoard = 16,
    kManBit = 4,
    kKingBit = 8,
    // The most pieces one move can take (all twelve of a side).
    kMaxCaptures = 12,
    // Room in each side's piece list: every playable cell.
    kListRoom = 32,
    // Plies of the per-ply stacks (the search stops at ply 60; one move more
    // is made below it by the quiescence search at most, and the moves made
    // outside a search start again from ply 0).
    kMaxPly = 128,
    kMaxPiecesPerSide = 12,
};

// Named cells.
enum Cell : int {
    H8 = 5, F8 = 6, D8 = 7, B8 = 8,
    G7 = 10, E7 = 11, C7 = 12, A7 = 13,
    H6 = 14, F6 = 15, D6 = 16, B6 = 17,
    G5 = 19, E5 = 20, C5 = 21, A5 = 22,
    H4 = 23, F4 = 24, D4 = 25, B4 = 26,
    G3 = 28, E3 = 29, C3 = 30, A3 = 31,
    H2 = 32, F2 = 33, D2 = 34, B2 = 35,
    G1 = 37, E1 = 38, C1 = 39, A1 = 40,
};

extern const int kDirections[4];  // +4, +5, -4, -5

struct Board {
    int32_t cell[kCells];
};

// A move: word 0 the from-cell with the code before the move (<< 8), word 1
// the to-cell with the code after it (a crowned man carries the king code),
// words 2.. the captured pieces in capture order (cell | code << 8);
// land[k] the cell reached after capture k (1-based); count = 2 + captures.
struct PackedMove {
    uint16_t word[2 + kMaxCaptures];
    int8_t land[1 + kMaxCaptures];
    uint8_t count;

    int From() const { return word[0] & 63; }
    int To() const { return word[1] & 63; }
    int OldCode() const { return word[0] >> 8; }
    int NewCode() const { return word[1] >> 8; }
    int Captures() const { return count - 2; }
    int CapturedCell(int i) const { return word[2 + i] & 63; }  // i from 0
    int CapturedCode(int i) const { return word[2 + i] >> 8; }
    bool Crowns() const { return (OldCode() & kManBit) && (NewCode() & kKingBit); }
    bool SameAs(const PackedMove& o) const;
};

// A list of moves that grows as needed: no move is ever dropped.
using MoveList = std::vector<PackedMove>;

struct PieceLists {
    int32_t list[3][kListRoom + 1];  // [side][slot], slots 1..count; 0 = taken
    int32_t count[3];
    int32_t slot[kCells];  // cell -> slot, 0 where no piece
};

// The process-wide state of the rules core.
extern PieceLists gLists;
extern int32_t gPieceCounts[17];
extern int gSearchPly;
extern uint8_t gQuietKingMoveFlags[kMaxPly];
extern int32_t gCapturedSlots[kMaxPly][2 + kMaxCaptures];

// Board helpers.
void ClearBoard(Board& b);                   // every cell off-board
bool IsPlayable(int cell);
int CellOfStringIndex(int i);                // PositionString order b8, d8, ..., g1
int StringIndexOfCell(int cell);             // -1 for an off-board cell
void SquareName(int cell, char out[3]);      // "h8" for cell 5
int CellOfSquareName(const char* name);      // -1 when not a playable square

// Counts pieces per colour of a board (codes 5/9 and 6/10).
void CountColours(const Board& b, int& white, int& black);

void BuildPieceLists(const Board& b);
int HasCapture(const Board& b, int side);
int GenerateCaptures(Board& b, MoveList& moves, int side);    // appends; returns the number appended
int GenerateQuietMoves(const Board& b, MoveList& moves, int side);
// Captures when there are any, else quiet moves; true when they are captures.
bool GenerateMoves(Board& b, MoveList& moves, int side);

void MakeMove(Board& b, const PackedMove& m, int side);
void MakeMoveHashed(Board& b, const PackedMove& m, int side);
void UnmakeMove(Board& b, const PackedMove& m, int side);

// Texts: "c3d4", "c3:d4:e5" (FullMoveText, captured squares in capture
// order); the numeric text "%2li%c%2li" of the board-array interface.
void MoveToHostText(char* out, size_t size, const PackedMove& m);
void MoveToNumericText(char* out, size_t size, const PackedMove& m);
int SquareNumber(int cell);  // 1 = g1 .. 32 = b8

}  // namespace tradox
