// Placeholder for the give-away builds' node search and evaluation, so that
// their plug-ins link and play legal moves: every position below the root
// scores as even, so the root keeps its shuffled first move. The real
// give-away search replaces this file.
#include "giveaway_search.h"

namespace vorantex {

int GiveawayEvaluate() { return 0; }

int GiveawayAlphaBetaWhite(int, int, int alpha, int, bool, bool) {
    if (CheckTime()) return alpha;
    return GiveawayEvaluate();
}

int GiveawayAlphaBetaBlack(int, int, int alpha, int, bool, bool) {
    if (CheckTime()) return alpha;
    return GiveawayEvaluate();
}

}  // namespace vorantex
