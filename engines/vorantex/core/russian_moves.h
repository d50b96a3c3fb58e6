// Russian-draughts move generation for one colour, used by the Russian
// give-away build: men step forwards but capture in all four directions,
// kings fly along the diagonals, a capture goes on while it can, and a man
// that reaches its last rank during a capture is crowned at once and goes on
// capturing as a king. Pieces taken stay on the board until the move is made:
// they block the capturing piece and are never taken twice.
//
// Moves are appended to the MoveStack in piece-list order. Every complete
// capture sequence is one record, also when two sequences take the same
// pieces in another order and land on the same square. Captures and quiet
// moves are separate: the caller makes capture compulsory by asking for
// quiet moves only when there is no capture. A generator that finds the
// stack full drops the move and sets MoveStackOverflow; a sequence that has
// filled the record's 12 captured entries ends there (only a board with more
// than 12 pieces of a colour, which no game reaches, gets that far).
//
// The build's make and unmake are MakeWhiteMove, MakeBlackMove,
// UnmakeWhiteMove and UnmakeBlackMove of engine_board.h: compiled in the
// Russian give-away build they count a man 100 and a king 300 (a promotion
// 200), crown the piece on its landing cell when the record's promotion byte
// is set, also after a king's run that went on from the crowning cell, and
// give the origin back its man's flags on unmake.
//
// Each generator returns the number of records it appended.
#pragma once

#include "engine_board.h"

namespace vorantex {

// Quiet moves: a man's steps (White -5, -4; Black +4, +5), crowned on its last
// rank; a king's slides (White -5, -4, +4, +5; Black +4, +5, -5, -4).
int GenWhiteMovesRussian();
int GenBlackMovesRussian();
// One quiet move per empty cell along step from the king on cell, nearest
// first.
void SlideKing(BoardCell* cell, int step);

// Every complete capture sequence of the colour.
int GenWhiteCapturesRussian();
int GenBlackCapturesRussian();

// The steps of a capture sequence. work holds the sequence built so far and
// count the pieces it has taken; step is the direction of the last jump.
void FirstManJumpWhiteRussian(BoardCell* cell, int step);
void FirstManJumpBlackRussian(BoardCell* cell, int step);
void WhiteManCapturePathRussian(BoardCell* cell, MoveRecord* work, int count, int forbiddenStep);
void BlackManCapturePathRussian(BoardCell* cell, MoveRecord* work, int count, int forbiddenStep);
void WhiteManJumpRussian(BoardCell* cell, MoveRecord* work, int count, int step, bool* found);
void BlackManJumpRussian(BoardCell* cell, MoveRecord* work, int count, int step, bool* found);
// A man crowned on cell during a capture goes on as a king along step, the
// other diagonal through its landing cell.
void ContinueAsKingWhite(BoardCell* cell, MoveRecord* work, int count, int step);
void ContinueAsKingBlack(BoardCell* cell, MoveRecord* work, int count, int step);
// A king's sequence after it took a piece along step and reached cell, the
// first empty cell beyond it.
void WhiteKingCapturePathRussian(BoardCell* cell, MoveRecord* work, int count, int step);
void BlackKingCapturePathRussian(BoardCell* cell, MoveRecord* work, int count, int step);

// The moves of the side to move under these rules: its captures, or its
// quiet moves when it has none.
int GenLegalMovesRussian();

}  // namespace vorantex
