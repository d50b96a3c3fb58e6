// The node search of the English checkers build: a principal-variation
// alpha-beta search with the transposition table, endgame-database answers,
// captures searched at every depth, a quiescence that stands pat on the
// evaluation and searches only promotions, futility pruning, reduced-depth
// verification searches, depth reductions driven by the evaluation,
// late-move reductions at nodes off the principal variation, killers and a
// history table.
//
// One template serves both colours. Scores cross node boundaries
// White-relative; inside a node they are turned to the mover's view
// (multiplied by S, +1 for White and -1 for Black) so that each rule is
// written once: the mover's window (a, b) is (alpha, beta) for White and
// (-beta, -alpha) for Black.
#include "search.h"

namespace vorantex {

namespace {

constexpr int kFutilityMargin[3] = {0, 0, 75};  // by remaining depth 1 and 2

template <bool White>
int Node(int depth, int ply, int alpha, int beta, bool pv, bool allowPrune);

// Calls a node with a window given in the mover's view and returns its
// result in the mover's view.
template <bool Mover, bool NodeColour>
inline int Call(int depth, int ply, int a, int b, bool pv, bool allowPrune) {
    if (Mover) return Node<NodeColour>(depth, ply, a, b, pv, allowPrune);
    return -Node<NodeColour>(depth, ply, -b, -a, pv, allowPrune);
}

// The database step: true with the mover-view score in score when the
// database answers for this position, false when the search goes on.
template <bool White>
bool DatabaseAnswer(int ply, int& score) {
    const long pieces = (WhiteListEnd - WhiteList) + (BlackListEnd - BlackList);
    if (pieces > DbMaxPieces) return false;
    const int r = White ? ProbeEgdbWhite() : ProbeEgdbBlack();
    if (r != ResultWin && r != ResultLoss && r != ResultDraw) return false;
    // The same answer as at the root right after a quiet king move: the
    // search goes on, so that the winning side is driven to make progress.
    if (r == RootDbResult[White ? 1 : 0] && QuietKingMove[QuietKingIndex(ply - 1)]) return false;
    score = r == ResultWin ? kDatabaseWinScore - ply : r == ResultLoss ? ply - kDatabaseWinScore : 0;
    return true;
}

template <bool White>
int Node(int depth, int ply, int alpha, int beta, bool pv, bool allowPrune) {
    constexpr int S = White ? 1 : -1;
    MoveRecord* const first = MoveStackFree;

    // 1. Time.
    if (CheckTime()) return alpha;
    // The deepest ply and the move stack's reserve: a chain of single
    // replies costs no depth, so only these bound it.
    if (ply >= kMaxSearchPly || MoveStackRoom() < kMoveStackReserve) return Evaluate();

    // 2. Transposition table.
    ProbeHash(depth, alpha, beta, ply, pv);
    if (alpha >= beta) return alpha;

    // 3. Database, unless it holds positions without captures only.
    int dbScore;
    if (!NoCapturesMarker && DatabaseAnswer<White>(ply, dbScore)) return S * dbScore;

    int a = White ? alpha : -beta;
    int b = White ? beta : -alpha;
    auto leave = [first](int moverScore) {
        MoveStackFree = first;
        return S * moverScore;
    };

    int best;
    int newDepth = depth;
    // 4. Captures, searched at every depth.
    if (GenCaptures<White>() > 0) {
        ScoreCaptures(first, MoveStackFree);
        best = -kWinScore;
    } else {
        if (NoCapturesMarker && DatabaseAnswer<White>(ply, dbScore)) return leave(dbScore);
        if (depth < 1) {
            // 5. Quiescence: stand pat, and search promotions only.
            const int e = S * Evaluate();
            if (e >= b) return leave(e);
            for (int c = White ? 9 : 32; c <= (White ? 12 : 35); ++c) {
                if (Board[c].flags != (White ? CellWhiteMan : CellBlackMan)) continue;
                if (White) {
                    AddWhiteStep(&Board[c], StepUpLeft);
                    AddWhiteStep(&Board[c], StepUpRight);
                } else {
                    AddBlackStep(&Board[c], StepDownLeft);
                    AddBlackStep(&Board[c], StepDownRight);
                }
            }
            if (MoveStackFree == first) return leave(e);
            best = e;
            if (e > a) a = e;
            SetOrderingKeys(first, MoveStackFree, ply);
        } else {
            // 6. Quiet moves.
            if (GenQuietMoves<White>() == 0) return leave(ply - kWinScore);
            SetOrderingKeys(first, MoveStackFree, ply);
            best = -kWinScore;
            // 7. Pruning off the principal variation.
            if (!pv && allowPrune) {
                const int e = S * Evaluate();
                if (depth <= 2) {
                    const int margin = kFutilityMargin[depth];
                    if (b > -kDecisiveScore && e >= b + margin) return leave(b + margin);
                }
                if (depth >= 5) {
                    // Verification at reduced depth: the mover's bad side
                    // needs 15, its good side 10.
                    if (b < kDecisiveScore && e <= a - 15) {
                        const int v = Call<White, White>(depth - 3, ply, a - 15, a - 14, false, false);
                        if (v <= a - 15) return leave(a - 15);
                        allowPrune = false;
                    }
                    if (a > -kDecisiveScore && e >= b + 10) {
                        const int v = Call<White, White>(depth - 3, ply, b + 9, b + 10, false, false);
                        if (v >= b + 10) return leave(b + 10);
                        allowPrune = false;
                    }
                }
                if (allowPrune && ((b < kDecisiveScore && e <= a - 75) || (a > -kDecisiveScore && e >= b + 75)))
                    newDepth = depth - 1;
            }
        }
    }

    // 8. Move loop.
    MoveRecord* const end = MoveStackFree;
    if (end - first > 1) --newDepth;  // a single reply costs no depth
    int searched = 0;
    MoveRecord* bestMove = nullptr;
    while (MoveRecord* m = PickBestMove(first, end)) {
        MakeMoveOf<White>(m, ply);
        int v;
        if (pv) {
            if (searched == 0) {
                v = Call<White, !White>(newDepth, ply + 1, a, b, true, true);
            } else {
                v = Call<White, !White>(newDepth, ply + 1, a, a + 1, false, true);
                if (v > a && !SearchAborted) v = Call<White, !White>(newDepth, ply + 1, a, b, true, true);
            }
        } else {
            const int r = (newDepth > 0 && searched >= 2) ? 1 : 0;
            v = Call<White, !White>(newDepth - r, ply + 1, a, b, false, true);
        }
        UnmakeMoveOf<White>(m);
        ++searched;
        // An aborted search's values are meaningless: nothing of them goes
        // to the table, the killers or the history.
        if (SearchAborted) return leave(a);
        if (v > best) best = v;
        if (v <= a) continue;
        if (v >= b) {
            StoreHash(depth, S * v, White ? HashLower : HashUpper, ply, CellIndex(m->from), CellIndex(m->to));
            StoreKiller(m, ply);
            AddHistory(m);
            return leave(v);
        }
        a = v;
        bestMove = m;
    }

    // 9. Every move searched.
    if (bestMove) {
        AddHistory(bestMove);
        StoreHash(depth, S * best, HashExact, ply, CellIndex(bestMove->from), CellIndex(bestMove->to));
    }
    return leave(best);
}

}  // namespace

int AlphaBetaWhite(int depth, int ply, int alpha, int beta, bool pv, bool allowPrune) {
    return Node<true>(depth, ply, alpha, beta, pv, allowPrune);
}

int AlphaBetaBlack(int depth, int ply, int alpha, int beta, bool pv, bool allowPrune) {
    return Node<false>(depth, ply, alpha, beta, pv, allowPrune);
}

}  // namespace vorantex
