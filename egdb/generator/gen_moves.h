// Move generation of the generator for the side to move (white) and, for the
// other side (black), its captures and its un-moves: the non-capturing moves
// that could have led to the position. One family of generators per rule
// variant; each build of the generator uses one family (gen_rules.h).
//
// Moves are appended to the calling thread's MoveStack at MoveTop; the caller
// sets MoveTop back where it wants generation to start.
#pragma once

#include "board_model.h"

enum { kMoveStackSize = 16384 };

extern constinit thread_local MoveRecord* MoveStack;  // kMoveStackSize records of this thread
extern constinit thread_local MoveRecord* MoveTop;    // first free record

// Makes sure the calling thread has its move stack and sets MoveTop to its start.
void ResetMoveStack();

// Pool rules: men step forward and capture in all four directions, flying
// kings, free choice among captures, a man is crowned only where its move ends.
void GenWhiteMoves();
void GenWhiteCaptures();
void GenBlackCaptures();
void GenBlackUnmoves();

// Russian captures: a man that reaches its far row during a capture is
// crowned at once and goes on capturing as a king.
void GenWhiteCapturesRussian();
void GenBlackCapturesRussian();

// Brazilian captures: pool paths, of which only those taking the most pieces
// are legal.
void GenWhiteCapturesMajority();
void GenBlackCapturesMajority();

// English checkers: men move and capture forward only, kings move and jump
// one square in all four directions, a man reaching the far row is crowned
// and its move ends there.
void GenWhiteMovesCheckers();
void GenWhiteCapturesCheckers();
void GenBlackCapturesCheckers();
void GenBlackUnmovesCheckers();
