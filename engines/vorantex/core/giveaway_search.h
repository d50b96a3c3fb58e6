// The give-away builds' search below the root and their evaluation. The
// root drivers, time budget, reports, table, book and learning are shared
// with the English checkers build; the root calls these nodes in place of
// AlphaBetaWhite and AlphaBetaBlack when the build is a give-away build,
// and steps its depth index by the build's depth step.
#pragma once

#include "search.h"

namespace vorantex {

// White-relative evaluation of a give-away position.
int GiveawayEvaluate();

// The give-away node search; allowPrune is passed on and not used.
int GiveawayAlphaBetaWhite(int depth, int ply, int alpha, int beta, bool pv, bool allowPrune);
int GiveawayAlphaBetaBlack(int depth, int ply, int alpha, int beta, bool pv, bool allowPrune);

// For each search ply, the first captured cell of the move made at that
// ply (null for a quiet move). The root writes ply 0; a node reads the
// entry of the ply before it to tell whether the previous move captured.
extern BoardCell* CaptureMarker[kMaxSearchPly + 1];

}  // namespace vorantex
