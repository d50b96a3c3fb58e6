// The give-away node search and evaluation (see giveaway_search.h).
//
// One template serves both colours, as in the English checkers node: scores
// cross node boundaries White-relative; inside a node they are turned to the
// mover's view (multiplied by S, +1 for White and -1 for Black), so the
// mover's window (a, b) is (alpha, beta) for White and (-beta, -alpha) for
// Black, and each rule is written once.
#include "giveaway_search.h"

namespace vorantex {

namespace {

// Piece-square tables by cell, for White's pieces on their own cell; a
// black piece on cell c takes the entry of cell 44 - c. Off-board cells
// hold 0.
constexpr int kRussianManTable[kBoardCells] = {
    0,   0,  0,  0,  0,    // 0-4
    0,   0,  0,  0,        // 5-8    b8 d8 f8 h8
    -30, 10, 10, 10, 0,    // 9-12   a7 c7 e7 g7, 13
    10,  10, 10, -30,      // 14-17  b6 d6 f6 h6
    -10, 10, 10, 10, 0,    // 18-21  a5 c5 e5 g5, 22
    10,  10, 10, -10,      // 23-26  b4 d4 f4 h4
    -10, 10, 10, 10, 0,    // 27-30  a3 c3 e3 g3, 31
    10,  10, 10, -10,      // 32-35  b2 d2 f2 h2
    -10, 20, 20, 10,       // 36-39  a1 c1 e1 g1
    0,   0,  0,  0,  0,    // 40-44
};

constexpr int kEnglishManTable[kBoardCells] = {
    0, 0, 0, 0,   0,   // 0-4
    0, 0, 0, 0,        // 5-8
    1, 5, 5, 5,   0,   // 9-12, 13
    5, 6, 6, -10,      // 14-17
    1, 7, 7, 5,   0,   // 18-21, 22
    5, 7, 7, 1,        // 23-26
    1, 6, 6, 5,   0,   // 27-30, 31
    5, 5, 5, 1,        // 32-35
    1, 8, 5, 8,        // 36-39
    0, 0, 0, 0,   0,   // 40-44
};

constexpr int kEnglishKingTable[kBoardCells] = {
    0,  0,  0,  0,  0,   // 0-4
    5,  5,  5,  5,       // 5-8
    5,  15, 15, 15, 0,   // 9-12, 13
    15, 15, 15, 5,       // 14-17
    5,  20, 20, 15, 0,   // 18-21, 22
    15, 20, 20, 5,       // 23-26
    5,  15, 15, 15, 0,   // 27-30, 31
    15, 15, 15, 5,       // 32-35
    5,  5,  5,  5,       // 36-39
    0,  0,  0,  0,  0,   // 40-44
};

constexpr int kRussianKingTerm = -40;
constexpr int kLoneKingBonus = 100;
constexpr int kFreeSquareBonus = 2;

inline int PieceCount(BoardCell** begin, BoardCell** end) { return static_cast<int>(end - begin); }

int RussianEvaluate() {
    const int whites = PieceCount(WhiteList, WhiteListEnd);
    const int blacks = PieceCount(BlackList, BlackListEnd);
    if (whites == 1 && (WhiteList[0]->flags & CellKing)) return kLoneKingBonus;
    if (blacks == 1 && (BlackList[0]->flags & CellKing)) return -kLoneKingBonus;
    int score = 0;
    for (BoardCell** p = WhiteList; p < WhiteListEnd; ++p)
        score += ((*p)->flags & CellKing) ? kRussianKingTerm : kRussianManTable[CellIndex(*p)];
    for (BoardCell** p = BlackList; p < BlackListEnd; ++p)
        score -= ((*p)->flags & CellKing) ? kRussianKingTerm : kRussianManTable[44 - CellIndex(*p)];
    return score;
}

int EnglishEvaluate() {
    int score = 0;
    for (BoardCell** p = WhiteList; p < WhiteListEnd; ++p) {
        const int c = CellIndex(*p);
        if ((*p)->flags & CellKing) {
            score += kEnglishKingTable[c];
        } else {
            score += kEnglishManTable[c];
            if (Board[c + StepUpLeft].flags == CellEmpty) score += kFreeSquareBonus;
            if (Board[c + StepUpRight].flags == CellEmpty) score += kFreeSquareBonus;
        }
    }
    for (BoardCell** p = BlackList; p < BlackListEnd; ++p) {
        const int c = CellIndex(*p);
        if ((*p)->flags & CellKing) {
            score -= kEnglishKingTable[44 - c];
        } else {
            score -= kEnglishManTable[44 - c];
            if (Board[c + StepDownLeft].flags == CellEmpty) score -= kFreeSquareBonus;
            if (Board[c + StepDownRight].flags == CellEmpty) score -= kFreeSquareBonus;
        }
    }
    return score;
}

// A cell off the board holds no piece and is not empty; cells beyond the
// board's frame do not exist, so a look-up outside 0..44 finds neither.
inline uint32_t FlagsAt(int cell) { return cell >= 0 && cell < kBoardCells ? Board[cell].flags : CellOff; }

// After the mover's piece on cell steps along step to t: whether a piece of
// the colour enemy can take it there.
bool StepCanBeTaken(int cell, int step, int other, uint32_t enemy) {
    const int t = cell + step;
    if (FlagsAt(t) != CellEmpty) return false;
    if (FlagsAt(t + step) & enemy) return true;
    if ((FlagsAt(t + other) & enemy) && FlagsAt(t - other) == CellEmpty) return true;
    if ((FlagsAt(t - other) & enemy) && FlagsAt(t + other) == CellEmpty) return true;
    return false;
}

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
    // A side without pieces is never asked about (the probe answers 32000):
    // the node's own rule finds that such a side has won.
    const int r = White ? ProbeEgdbWhite() : ProbeEgdbBlack();
    if (r != ResultWin && r != ResultLoss && r != ResultDraw) return false;
    // The same answer as at the root right after a quiet king move: the
    // search goes on, so that the winning side is driven to make progress.
    if (r == RootDbResult[White ? 1 : 0] && QuietKingMove[QuietKingIndex(ply - 1)]) return false;
    score = r == ResultWin ? kDatabaseWinScore - ply : r == ResultLoss ? ply - kDatabaseWinScore : 0;
    return true;
}

template <bool White>
int Node(int depth, int ply, int alpha, int beta, bool pv, bool /*allowPrune*/) {
    constexpr int S = White ? 1 : -1;
    MoveRecord* const first = MoveStackFree;

    // 1. Time.
    if (CheckTime()) return alpha;
    // The deepest ply and the move stack's reserve: captures and answers to
    // captures cost no depth, so only these bound a path.
    if (ply >= kMaxSearchPly || MoveStackRoom() < kMoveStackReserve) return GiveawayEvaluate();

    // 2. Transposition table.
    ProbeHash(depth, alpha, beta, ply, pv);
    if (alpha >= beta) return alpha;

    // 3. Database, unless it holds positions without captures only.
    int dbScore;
    if (!NoCapturesMarker && DatabaseAnswer<White>(ply, dbScore)) return S * dbScore;

    int a = White ? alpha : -beta;
    const int b = White ? beta : -alpha;
    auto leave = [first](int moverScore) {
        MoveStackFree = first;
        return S * moverScore;
    };
    const bool previousCaptured = ply > 0 && CaptureMarker[ply - 1] != nullptr;

    // 4. Captures first, at every depth.
    if (GenCaptures<White>() > 0) {
        ScoreCaptures(first, MoveStackFree);
    } else {
        if (NoCapturesMarker && DatabaseAnswer<White>(ply, dbScore)) return leave(dbScore);
        // 5. No capture.
        if (depth <= 0 && !previousCaptured) {
            // Quiescence: the evaluation, no quiet move is searched.
            const int e = S * GiveawayEvaluate();
            if (e >= b) return leave(e);
            if constexpr (kSettings.russianRules) {
                // The lone piece steps into a capture: the side is left
                // without pieces, and so without moves, two plies on.
                const bool lone = White ? WhiteListEnd - WhiteList == 1 : BlackListEnd - BlackList == 1;
                if (lone && (White ? WhiteLonePieceCanBeTaken() : BlackLonePieceCanBeTaken()))
                    return leave(kWinScore - (ply + 2));
            }
            return leave(e);
        }
        // A side without any move has won.
        if (GenQuietMoves<White>() == 0) return leave(kWinScore - ply);
        SetOrderingKeys(first, MoveStackFree, ply);
    }

    // 6. Move loop.
    MoveRecord* const end = MoveStackFree;
    int best = -kWinScore;
    int searched = 0;
    MoveRecord* bestMove = nullptr;
    while (MoveRecord* m = PickBestMove(first, end)) {
        MakeMoveOf<White>(m, ply);
        CaptureMarker[ply] = m->captured[0];
        // Two quiet moves in a row cost one ply.
        const int newDepth = (!m->captured[0] && !previousCaptured) ? depth - 1 : depth;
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

    // 7. Every move searched.
    if (bestMove) {
        AddHistory(bestMove);
        StoreHash(depth, S * best, HashExact, ply, CellIndex(bestMove->from), CellIndex(bestMove->to));
    }
    return leave(best);
}

}  // namespace

int GiveawayEvaluate() {
    if constexpr (kSettings.russianRules)
        return RussianEvaluate();
    else
        return EnglishEvaluate();
}

int GiveawayAlphaBetaWhite(int depth, int ply, int alpha, int beta, bool pv, bool allowPrune) {
    return Node<true>(depth, ply, alpha, beta, pv, allowPrune);
}

int GiveawayAlphaBetaBlack(int depth, int ply, int alpha, int beta, bool pv, bool allowPrune) {
    return Node<false>(depth, ply, alpha, beta, pv, allowPrune);
}

MoveRecord* GiveawayRootWhite() { return SearchRootWhite(); }
MoveRecord* GiveawayRootBlack() { return SearchRootBlack(); }

bool WhiteStepCanBeTaken(int cell, int step, int other) { return StepCanBeTaken(cell, step, other, CellBlack); }
bool BlackStepCanBeTaken(int cell, int step, int other) { return StepCanBeTaken(cell, step, other, CellWhite); }

bool WhiteLonePieceCanBeTaken() {
    if (WhiteListEnd - WhiteList != 1) return false;
    const int c = CellIndex(WhiteList[0]);
    return WhiteStepCanBeTaken(c, StepUpLeft, StepUpRight) || WhiteStepCanBeTaken(c, StepUpRight, StepUpLeft);
}

bool BlackLonePieceCanBeTaken() {
    if (BlackListEnd - BlackList != 1) return false;
    const int c = CellIndex(BlackList[0]);
    return BlackStepCanBeTaken(c, StepDownRight, StepDownLeft) || BlackStepCanBeTaken(c, StepDownLeft, StepDownRight);
}

}  // namespace vorantex
