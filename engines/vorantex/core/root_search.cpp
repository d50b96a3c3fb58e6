// The root search: root moves, the trivial cases (no move, a single move, a
// book move), one database probe of the root position, then iterative
// deepening under the time budget with an aspiration window around the
// previous iteration's score and principal-variation search over the root
// moves.
//
// One template serves both colours; inside it scores are in the mover's
// view, which at the root is the engine's view, the view of the reports.
#include "giveaway_search.h"
#include "learning_book.h"
#include "next_random.h"
#include "search.h"

namespace vorantex {

int MaxDepthIndex = kMaxDepthIndex;
BoardCell* CaptureMarker[kMaxSearchPly + 1];

namespace {

enum : int { kAspiration = 33, kRootStartScore = 15000, kUnstableDrop = 10, kDecisiveIterations = 3 };

// The node below a root move: the give-away builds have their own.
template <bool White>
inline int ReplyNode(int depth, int alpha, int beta, bool pv) {
    if constexpr (kSettings.giveaway)
        return White ? GiveawayAlphaBetaWhite(depth, 1, alpha, beta, pv, true)
                     : GiveawayAlphaBetaBlack(depth, 1, alpha, beta, pv, true);
    else
        return White ? AlphaBetaWhite(depth, 1, alpha, beta, pv, true) : AlphaBetaBlack(depth, 1, alpha, beta, pv, true);
}

// White-relative window and result.
template <bool White>
int RootMoveSearch(int depthIndex, MoveRecord* move, int alpha, int beta, bool pv) {
    MakeMoveOf<White>(move, 0);
    if constexpr (kSettings.giveaway) CaptureMarker[0] = move->captured[0];
    const int v = ReplyNode<!White>(depthIndex, alpha, beta, pv);
    UnmakeMoveOf<White>(move);
    return v;
}

// The same with the window and the result in the mover's view.
template <bool White>
inline int MoverSearch(int depthIndex, MoveRecord* move, int a, int b, bool pv) {
    if (White) return RootMoveSearch<true>(depthIndex, move, a, b, pv);
    return -RootMoveSearch<false>(depthIndex, move, -b, -a, pv);
}

inline int Abs(int x) { return x < 0 ? -x : x; }

template <bool White>
MoveRecord* SearchRootOf() {
    constexpr int S = White ? 1 : -1;
    // 1. A new search.
    InitTimeBudget();
    AllocInfoText();
    NextTimeCheck = kFirstTimeCheck;
    int decisive = 0;
    SearchAborted = false;
    ClearHistory();
    Nodes = 0;

    // 2. Root moves: captures, else quiet moves.
    MoveRecord* const first = MoveStackFree;
    int n = GenCaptures<White>();
    if (n == 0) n = GenQuietMoves<White>();
    if (n == 0) return nullptr;
    MoveRecord* const end = MoveStackFree;

    // 3.
    RootScore = S * kRootStartScore;

    // 4. A single move needs no search, unless the search is wanted for
    // itself.
    if (n == 1 && !Analysing.load() && !Silent.load() && !Pondering.load()) {
        ReportSearchInfo(first, 0, 0, 0, 0, nullptr);
        MoveStackFree = first;
        return first;
    }

    // 5. The database's value of the root position, for each side.
    if (NoCapturesMarker && first->captured[0]) {
        RootDbResult[0] = RootDbResult[1] = ResultUnknown;
    } else {
        const int r = White ? ProbeEgdbWhite() : ProbeEgdbBlack();
        RootDbResult[White ? 1 : 0] = r;
        RootDbResult[White ? 0 : 1] = r == ResultWin ? ResultLoss : r == ResultLoss ? ResultWin : r;
    }

    // 6. The book.
    if (!Analysing.load()) {
        if (MoveRecord* book = ChooseBookMove(first)) {
            MoveStackFree = first;
            return book;
        }
    }

    // 7.
    ShuffleRootMoves(first, end);

    // 8. Iterations.
    int R = kRootStartScore;  // the previous iteration's score, mover's view
    int previous = 0;         // the same for the reports, 0 before the first
    for (int i = 0; i < MaxDepthIndex; i += kSettings.depthStep) {
        const int shown = i + 1;
        RootUnstable = false;
        ReportSearchInfo(first, previous, shown, 1, n, first);

        int e = MoverSearch<White>(i, first, R - kAspiration, R + kAspiration, true);
        // The node search is fail-soft: a result at or beyond a bound of the
        // window is only a bound, and is searched again.
        if (e <= R - kAspiration) {
            if (White) ReportSearchInfo(first, e, shown, 1, n, first);
            RootUnstable = true;
            e = MoverSearch<White>(i, first, -kWinScore, R - kAspiration, true);
        } else if (e >= R + kAspiration) {
            if (White) ReportSearchInfo(first, e, shown, 1, n, first);
            e = MoverSearch<White>(i, first, R + kAspiration, kWinScore, true);
        }
        if (SearchAborted) return first;
        if (e < R - kUnstableDrop) RootUnstable = true;

        for (MoveRecord* m = first + 1; m < end; ++m) {
            ReportSearchInfo(first, e, shown, static_cast<int>(m - first) + 1, n, m);
            const int g = MoverSearch<White>(i, m, e, e + 1, false);
            if (SearchAborted) return first;
            if (g > e) {
                int h = MoverSearch<White>(i, m, e, g + kAspiration, true);
                if (h >= g + kAspiration) h = MoverSearch<White>(i, m, h, kWinScore, true);
                if (SearchAborted) return m;
                if (h > e) {
                    MoveToFront(m, first);
                    e = h;
                }
            }
        }

        ReportSearchInfo(first, e, shown, 0, 0, nullptr);
        RootScore = S * e;
        LastCompletedDepth = shown;
        R = e;
        previous = e;

        if (Silent.load() && ElapsedMs() >= 100) break;
        if (!Pondering.load() && !Analysing.load()) {
            if (ElapsedMs() > SoftLimit) break;
            if (Abs(e) + i >= 5000) {
                if (decisive == kDecisiveIterations) break;
                ++decisive;
            } else {
                decisive = 0;
            }
        }
        // A stop between two iterations ends the search at once.
        if (StopWanted()) break;
    }
    MoveStackFree = first;
    return first;
}

}  // namespace

void ShuffleRootMoves(MoveRecord* first, MoveRecord* end) {
    for (MoveRecord* p = first; p < end; ++p) {
        const uint32_t r = RandomBelow(static_cast<uint32_t>(end - p));
        MoveToFront(p + r, p);
    }
}

void MoveToFront(MoveRecord* move, MoveRecord* first) {
    if (move == first) return;
    const MoveRecord chosen = *move;
    for (MoveRecord* p = move; p > first; --p) *p = *(p - 1);
    *first = chosen;
}

int RootMoveSearchWhite(int depthIndex, MoveRecord* move, int alpha, int beta, bool pv) {
    return RootMoveSearch<true>(depthIndex, move, alpha, beta, pv);
}

int RootMoveSearchBlack(int depthIndex, MoveRecord* move, int alpha, int beta, bool pv) {
    return RootMoveSearch<false>(depthIndex, move, alpha, beta, pv);
}

MoveRecord* SearchRootWhite() { return SearchRootOf<true>(); }
MoveRecord* SearchRootBlack() { return SearchRootOf<false>(); }
MoveRecord* SearchRoot() { return SideToMove ? SearchRootWhite() : SearchRootBlack(); }

}  // namespace vorantex
