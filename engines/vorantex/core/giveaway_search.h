// The give-away builds' search below the root and their evaluation. In
// give-away a side wins when it cannot move, in particular when it has no
// pieces left.
//
// The root drivers, time budget, reports, table, book and learning are shared
// with the English checkers build; the root calls these nodes in place of
// AlphaBetaWhite and AlphaBetaBlack when the build is a give-away build, and
// steps its depth index by the build's depth step (1).
//
// The give-away node: time check, table, database, then captures (searched at
// every depth, at no cost in depth); without a capture, a quiescence that
// returns the evaluation when the depth is used up and the previous move was
// quiet, else every quiet move, a side without any move scoring as the winner
// (White: 10000 - ply). Two quiet moves in a row cost one ply; a capture, or
// a move answering one, costs none. Principal-variation search with a
// one-ply late-move reduction off the principal variation; no futility
// pruning, no verification search, no reductions from the evaluation.
#pragma once

#include "search.h"

namespace vorantex {

// White-relative evaluation of a give-away position, without a material
// term.
// - Russian give-away: +100 when White's only piece is a king, else -100 when
//   Black's only piece is a king, else per White man its table entry and per
//   White king -40, minus the same for Black.
// - English give-away: per White man its table entry plus 2 for each empty
//   square in front of it, per White king the kings' table entry, minus the
//   same for Black.
int GiveawayEvaluate();

// The give-away node search, White-relative and fail-soft; allowPrune is
// passed on and not used.
int GiveawayAlphaBetaWhite(int depth, int ply, int alpha, int beta, bool pv, bool allowPrune);
int GiveawayAlphaBetaBlack(int depth, int ply, int alpha, int beta, bool pv, bool allowPrune);

// The root drivers of the give-away builds: the shared root search, which
// calls the give-away nodes in these builds.
MoveRecord* GiveawayRootWhite();
MoveRecord* GiveawayRootBlack();

// For each search ply, the first captured cell of the move made at that
// ply (null for a quiet move). The root writes ply 0; a node reads the
// entry of the ply before it to tell whether the previous move captured.
extern BoardCell* CaptureMarker[kMaxSearchPly + 1];

// The lone-piece shortcut of the Russian give-away build. When the side to
// move has a single piece that can step forwards onto a square from which an
// opposing piece must take it (capture is compulsory, and it is the only
// piece to take), that side is left without pieces two plies later and so
// wins: the quiescence returns that win (White: 10000 - (ply + 2)) at once.
//
// StepCanBeTaken: after a step of the piece on cell in direction step to
// t = cell + step: false when t is not empty; true when t + step holds an
// opposing piece (it jumps back onto cell) or when t + other holds one and
// t - other is empty, or the other way round; else false. Flying kings
// further away are not looked for, so a false answer proves nothing.
bool WhiteStepCanBeTaken(int cell, int step, int other);
bool BlackStepCanBeTaken(int cell, int step, int other);
// For the side's only piece: a forward step after which it can be taken.
bool WhiteLonePieceCanBeTaken();
bool BlackLonePieceCanBeTaken();

}  // namespace vorantex
