// The engine's one game position: the common 45-cell board with its two
// piece lists, the side to move, the game ply, the White-relative material
// balance and the 64-bit position key, kept up to date by the make and
// unmake routines. Also the move stack shared by all search plies, the
// per-ply quiet-king-move flags and the texts of squares, moves and
// positions.
#pragma once

#include <stdint.h>

#include "board_model.h"
#include "build_settings.h"

namespace vorantex {

enum : int {
    kQuietKingMoveSize = 416,
    kMoveStackSize = 16384,
    // The deepest search ply the searches may reach; a node at this ply must
    // not search further. Keeps every per-ply table (killers, capture
    // markers, quiet-king flags) and the move stack within bounds.
    kMaxSearchPly = 200,
    // Room the move stack needs for one more position's moves: a search must
    // not generate at a node with less room than this left.
    kMoveStackReserve = 512,
    kPositionTextSize = 34,
    kMoveTextSize = 42,  // 12 captures: 41 characters and the NUL
    kSquareNameSize = 3,
};

// ---- Position ---------------------------------------------------------------

extern BoardCell Board[kBoardCells];
extern BoardCell* WhiteList[kPieceListSize];
extern BoardCell** WhiteListEnd;  // first free entry of White's list
extern BoardCell* BlackList[kPieceListSize];
extern BoardCell** BlackListEnd;
extern uint8_t SideToMove;  // 1 White, 0 Black
// Moves played on the game board since the last set-up (a new game or a
// position from text).
extern int32_t GamePly;
// White-relative: a man counts kManValue, a king kKingValue.
extern int32_t Material;
// XOR of the piece key of every piece, and the side key when White is to move.
extern uint64_t PositionKey;
// Makes of either colour, for time checks and speed reports.
extern double Nodes;

// 1 when the move made at that ply was a quiet king move (the moved piece is
// a king after the move, it captured nothing and crowned nothing). Indexed
// through QuietKingIndex, never directly.
extern uint8_t QuietKingMove[kQuietKingMoveSize];

// The entry of QuietKingMove for game ply + search ply. The table is used as
// a ring: a long game or a long series of games never runs past its end, and
// the entries one search path reads (the ply before the node) stay distinct
// as long as the search ply stays below kMaxSearchPly.
inline int QuietKingIndex(int searchPly) {
    int index = (GamePly + searchPly) % kQuietKingMoveSize;
    return index < 0 ? index + kQuietKingMoveSize : index;
}

// History counters of the move ordering, by from cell and to cell.
extern uint32_t History[kBoardCells][kBoardCells];
void ClearHistory();

inline int CellIndex(const BoardCell* cell) { return static_cast<int>(cell - Board); }

// ---- Move stack -------------------------------------------------------------

extern MoveRecord MoveStack[kMoveStackSize];
extern MoveRecord* MoveStackFree;  // first free record
// Set when a generator found the stack full and dropped a move.
extern bool MoveStackOverflow;

void ResetMoveList();
inline int MoveStackRoom() { return static_cast<int>(MoveStack + kMoveStackSize - MoveStackFree); }

// ---- Set-up -----------------------------------------------------------------

// The start position, White to move, material 0, a fresh key (which also
// empties the transposition table). Starts a new game: the game ply is 0.
void SetInitialPosition();
void PlaceWhiteMan(int cell);
void PlaceBlackMan(int cell);

// Empties the transposition table and returns the key of the current
// position computed from the piece lists.
uint64_t ComputeHashKey();
// The key of the current position from scratch, leaving the table alone.
uint64_t KeyOfPosition();

// Sets up a PositionString: 32 square characters ('.', 'w', 'W', 'b', 'B';
// any other character leaves that cell as it was) and the side to move ('w'
// White, anything else Black). A text that ends early is read up to its end:
// the squares after it keep their content and Black is to move. Clears the
// history, recomputes material and key (emptying the table) and sets the
// game ply to 0.
// Returns false, changing nothing, for a null text or a position with more
// than 16 pieces of one colour (the size of a piece list).
bool PositionFromText(const char* position);
// Writes the 34-byte PositionString of the current position.
void PositionToText(char* out);

// ---- Texts ------------------------------------------------------------------

// The square name ("c3") and a NUL; "??" for a cell that is no square.
void SquareName(int cell, char* out);
inline void SquareName(const BoardCell* cell, char* out) { SquareName(CellIndex(cell), out); }
// The FullMoveText: "c3d4" for a quiet move, "c3:d4:e5" for a capture (the
// captured squares in capture order). out holds kMoveTextSize bytes.
void MoveToText(const MoveRecord* move, char* out);
// The same texts on standard output; the move is flushed, with no line end.
void WriteSquareToLog(const BoardCell* cell);
void WriteMoveToLog(const MoveRecord* move);

// ---- Make and unmake --------------------------------------------------------

void XorWhitePieceKey(const BoardCell* cell);
void XorBlackPieceKey(const BoardCell* cell);

// Make a move of that colour; neither the side to move nor the game ply
// changes. searchPly is the ply of the move within the search (0 at the root
// and for moves played on the game board).
void MakeWhiteMove(const MoveRecord* move, int searchPly);
void MakeBlackMove(const MoveRecord* move, int searchPly);
// Take back a move made by the make routine of the same colour, every later
// move having been taken back. Board, key and material are restored exactly;
// restored pieces are appended to their list.
void UnmakeWhiteMove(const MoveRecord* move);
void UnmakeBlackMove(const MoveRecord* move);

// The make and unmake of the side to move.
inline void MakeMove(const MoveRecord* move, int searchPly) {
    if (SideToMove)
        MakeWhiteMove(move, searchPly);
    else
        MakeBlackMove(move, searchPly);
}
inline void UnmakeMove(const MoveRecord* move) {
    if (SideToMove)
        UnmakeWhiteMove(move);
    else
        UnmakeBlackMove(move);
}

}  // namespace vorantex
