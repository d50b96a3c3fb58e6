// English-checkers move generation for one colour: men step and capture
// forwards only, kings one square in all four directions, a capture goes on
// while the same piece can jump, and a man that lands on its last row is
// crowned and its move ends there. Moves are appended to the MoveStack in
// piece-list order; every complete capture sequence is one record. Captures
// and quiet moves are separate: the caller makes capture compulsory by
// asking for quiet moves only when there is no capture.
//
// Each generator returns the number of records it appended.
#pragma once

#include "engine_board.h"

namespace vorantex {

int GenWhiteMoves();
int GenBlackMoves();
int GenWhiteCaptures();
int GenBlackCaptures();

// One quiet step of the piece on cell in direction dir when the target is
// empty; crowned when a man reaches its last row.
void AddWhiteStep(BoardCell* cell, int dir);
void AddBlackStep(BoardCell* cell, int dir);

// The steps of a capture sequence. work holds the sequence built so far and
// count the pieces it has taken.
void FirstManJumpWhite(BoardCell* cell, int dir);
void FirstManJumpBlack(BoardCell* cell, int dir);
void WhiteManCapturePath(BoardCell* cell, MoveRecord* work, int count);
void BlackManCapturePath(BoardCell* cell, MoveRecord* work, int count);
void WhiteManJump(BoardCell* cell, MoveRecord* work, int count, int dir, bool* found);
void BlackManJump(BoardCell* cell, MoveRecord* work, int count, int dir, bool* found);
void FirstKingJumpWhite(BoardCell* cell, int dir);
void FirstKingJumpBlack(BoardCell* cell, int dir);
void WhiteKingCapturePath(BoardCell* cell, MoveRecord* work, int count, int back);
void BlackKingCapturePath(BoardCell* cell, MoveRecord* work, int count, int back);
void WhiteKingJump(BoardCell* cell, MoveRecord* work, int count, int back, int dir, bool* found);
void BlackKingJump(BoardCell* cell, MoveRecord* work, int count, int back, int dir, bool* found);
// Copies a finished sequence (from, promotion, count captured cells and
// their flags, a null after them when fewer than 12) into dst.
void CopyCapturePath(MoveRecord* dst, const MoveRecord* work, int count);

// The moves of the side to move: its captures, or its quiet moves when it
// has none. In the Russian give-away build these are the Russian moves
// (russian_moves.h).
int GenLegalMoves();

}  // namespace vorantex
