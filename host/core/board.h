// The host's game position: one global board of 45 cells with two piece
// lists, the side to move and the count of quiet king moves, and the text
// forms in which positions and moves travel between the host, the engines
// and the files (PositionString, square names, ShortMoveText, FullMoveText,
// the PDN position text).
//
// Everything here works on the one global board and runs on the window
// thread. Apart from ValidatePositionString, the operations trust their
// input: callers pass cells, names and strings they built themselves or took
// from a legal move. Text from files is checked with ValidatePositionString
// before it reaches the board.
#pragma once

#include <stdint.h>

#include "board_model.h"
#include "engine_interface.h"

// ---- The board --------------------------------------------------------------

enum : uint8_t { kBlackToMove = 0, kWhiteToMove = 1 };

// ShortMoveText: from square, '-' or ':', landing square (c3-d4, c3:e5).
enum { kShortMoveTextSize = 6 };
// A square name (c3) with its NUL.
enum { kSquareNameSize = 3 };
// The PDN position text of any PositionString fits: "W:W", ":B", a NUL and
// at most four characters (",K32") for each of the 32 squares.
enum { kFenTextSize = 136 };

// The 45 cells; cells 5-12, 14-21, 23-30 and 32-39 are playable.
extern BoardCell Board[kBoardCells];
// White's and Black's piece lists: the cells of that colour's pieces, with
// the end pointer at the first free entry.
extern BoardCell* WhitePieces[kPieceListSize];
extern BoardCell** WhitePiecesEnd;
extern BoardCell* BlackPieces[kPieceListSize];
extern BoardCell** BlackPiecesEnd;
// 1 White, 0 Black.
extern uint8_t SideToMove;
// Consecutive moves, by either side, in which a king moved and captured
// nothing (the draw rule of engine matches reads it).
extern int32_t KingMoveCount;

inline BoardCell* CellAt(int cell) { return &Board[cell]; }
inline int CellNumber(const BoardCell* cell) { return static_cast<int>(cell - Board); }
inline int WhitePieceCount() { return static_cast<int>(WhitePiecesEnd - WhitePieces); }
inline int BlackPieceCount() { return static_cast<int>(BlackPiecesEnd - BlackPieces); }

// Every playable cell empty, every other cell off-board, both lists empty.
// The side to move and KingMoveCount are left as they were.
void ClearBoard();
// The initial position, White to move, KingMoveCount 0.
void SetInitialPosition();
// Puts a man of that colour on the cell and appends it to the colour's list.
// A full list (16 pieces) leaves the cell as it was.
void PlaceWhiteMan(int cell);
void PlaceBlackMan(int cell);
// Takes the piece on the cell off the board and out of its list (the list's
// last entry moves into its place). An empty or off-board cell is left alone.
void RemovePiece(BoardCell* cell);

// ---- Positions as text --------------------------------------------------------

// Sets board, side to move and lists from a PositionString; KingMoveCount 0.
// A square character other than ".wWbB" leaves that cell as it was; a piece
// beyond the 16 entries of its colour's list is taken off the board, so board
// and lists always agree.
void PositionStringToBoard(const char* position);
// Writes the 34 bytes of the current position.
void BoardToPositionString(char* out);
// Checks a PositionString that comes from outside (a file): exactly 32
// characters of ".wWbB", then 'w' or 'b', then the end of the text, and at
// most 12 pieces of each colour. Returns null when it is sound, otherwise a
// text that says why it is refused.
const char* ValidatePositionString(const char* text);
// The PDN position text of a PositionString (W:W21,22,K30:B1,2).
void PositionStringToFen(const char* position, char* out);

// ---- Squares and moves as text ------------------------------------------------

// The square name of a playable cell and a NUL (3 bytes).
void SquareName(const BoardCell* cell, char* out);
// The cell that a two-character square name names. A light square, a letter
// outside a-h or a digit outside 1-8 (the end of the text included) gives
// cell 0, which is off-board and matches no move.
BoardCell* SquareFromName(const char* name);
// True when the two characters are a file letter a-h and a rank digit 1-8.
bool IsSquareName(const char* name);
// A quiet move from the first two and the next two characters of the text.
void ParseSimpleMove(const char* text, MoveRecord* out);
// Number of captured pieces of a move record (a quiet move has 0).
int CapturedCount(const MoveRecord* move);
// "c3-d4" or "c3:e5" (kShortMoveTextSize bytes).
void ShortMoveTextOf(const MoveRecord* move, char* out);
// "c3d4" or "c3:d4:f6:g7" (at most kFullMoveTextSize bytes).
void FullMoveTextOf(const MoveRecord* move, char* out);
