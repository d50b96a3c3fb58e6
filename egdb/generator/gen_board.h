// The generator's board: the common cell board with its two piece lists, in
// which the side to move is always the colour called white. A position with
// the other colour to move is handled by turning the board round
// (FlipColours). Moves are made and taken back by four routines that keep
// only the board and the lists.
//
// Every thread has a board of its own (the solver runs its passes on several
// threads); the functions below work on the calling thread's board.
#pragma once

#include <stdint.h>

#include <string>

#include "board_model.h"

extern constinit thread_local BoardCell Board[kBoardCells];
extern constinit thread_local BoardCell* WhiteList[kPieceListSize];
extern constinit thread_local BoardCell** WhiteEnd;  // first free entry of WhiteList
extern constinit thread_local BoardCell* BlackList[kPieceListSize];
extern constinit thread_local BoardCell** BlackEnd;

// Square index 0..31 of each cell, -1 off the board.
extern const int SquareOfCell[kBoardCells];

inline int CellIndex(const BoardCell* cell) { return static_cast<int>(cell - Board); }
inline bool IsWhiteCrowningCell(const BoardCell* cell) {
    const int c = CellIndex(cell);
    return c >= 5 && c <= 8;
}
inline bool IsBlackCrowningCell(const BoardCell* cell) {
    const int c = CellIndex(cell);
    return c >= 36 && c <= 39;
}

// Every cell empty (flags 1), off-board cells 0, both lists empty. Each thread
// calls it before it first uses its board.
void ClearBoard();
// Puts a piece on an empty cell and appends it to its colour's list.
void PlaceWhitePiece(int cell, uint32_t flags);
void PlaceBlackPiece(int cell, uint32_t flags);
// Takes a piece off its cell (swap-with-last in its list); an empty or
// off-board cell is left alone.
void RemovePiece(BoardCell* cell);

// Turns the position round (square i becomes 31 - i) and swaps the colours,
// so that the side that was black to move is again white. Both lists are
// rebuilt in ascending cell order.
void FlipColours();

// The board diagram and the list check, as PrintBoard writes them.
std::string BoardText();
// Writes the board diagram and the list check to standard output.
void PrintBoard();

void MakeWhiteMove(const MoveRecord* move);
void UnmakeWhiteMove(const MoveRecord* move);
// Black's moves; black's un-moves (from = where the piece stands now, to =
// where it stood before) are played with these too.
void MakeBlackMove(const MoveRecord* move);
void UnmakeBlackMove(const MoveRecord* move);

inline int WhitePieceCount() { return static_cast<int>(WhiteEnd - WhiteList); }
inline int BlackPieceCount() { return static_cast<int>(BlackEnd - BlackList); }
