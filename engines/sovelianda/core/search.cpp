/*
 * Runs the engine's move search over the shared board. IterativeDeepening resets the counters and
 * ordering tables, and probes the database at the root. It then calls AlphaBeta at depth 1, 2, 3
 * and on, each inside a narrow window around the last score that widens when the score falls
 * outside it. AlphaBeta is a negamax that plays moves with MakeMove and UnmakeMove, keeps each
 * ply's moves and occupied cells in gMoves and gOccupied under SearchPly, keys children with
 * ChildKey, and shares killers, history and the transposition table across iterations. Every node
 * polls Aborted; a broken-off call returns 0, which IterativeDeepening replaces with the last
 * completed iteration's move and score.
 */
#include "search.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "database.h"
#include "evaluate.h"
#include "platform.h"
#include "trans_table.h"

namespace sov {

uint32_t SearchNodes = 0;
// Indexed by ColourIndex: the root side's database result and its mirror for the other side, so
// ProbeResult can compare a node's result with the root's from the mover's view.
int RootDbResult[2] = {ResultUnknown, ResultUnknown};
CountedMove BestMove{};
bool BestMoveValid = false;
SearchInfoCallback SearchReport = nullptr;
int LastSearchDepth = 0;

namespace {

// At most one of gOwnStop and gOutsideStop is set, since each SetStopFlag clears the other;
// gHandOverStop is set on its own and is checked as well.
std::atomic<int>* gOwnStop = nullptr;
int* gOutsideStop = nullptr;
const std::atomic<int>* gHandOverStop = nullptr;

// An iteration that runs past the whole limit is broken off; separate from
// the caller's stop request, which only the caller clears.
bool gTimedOut = false;
// True only while IterativeDeepening runs its iterations, so AlphaBeta called on its own never
// times out.
bool gTimeoutArmed = false;
long gSearchStart = 0;
double gHardLimitMs = 0;

// Killers[ply] is read to order a node's moves, then cleared and rewritten by that node, so it
// carries one node's result to the next node searched at the same ply.
uint32_t Killers[kMaxPly][2][2];  // [ply][killer 1, 2][from, to]
// Grows by depth squared for each best move that raised alpha; quartered as a whole once an entry
// passes 16384.
uint32_t HistoryTable[kCells][kCells];

// One list and occupied array per ply so that a child's generation does not overwrite its
// parent's; occupied[0] is the piece count and occupied[1..32] the cells, hence 33.
std::vector<MoveList> gMoves(kMaxPly);
uint8_t gOccupied[kMaxPly][33];

long WallClockMs() { return plat::ProcessClockMs(); }
// Swapped by SetClockForTests; every timing read goes through it.
long (*gClock)() = WallClockMs;

inline bool Aborted() { return gTimedOut || StopRequested(); }

// Every 1024 nodes: an iteration that runs past the whole limit is broken
// off, from the first iteration on (captures are always played out, so even
// depth 1 can be a long search).
void CheckTime() {
    // CheckTime runs right after SearchNodes is incremented, so the clock is read at nodes 1024,
    // 2048 and so on; other nodes pay only for the mask test.
    if (gTimeoutArmed && (SearchNodes & 1023) == 0 && static_cast<double>(gClock() - gSearchStart) > gHardLimitMs)
        gTimedOut = true;
}

// Turns a database result into a score measured from the ply: a win at ply 3 scores 32697 and one
// at ply 5 scores 32695, so a nearer win scores higher.
int ProbeResult(int p) {
    // A result equal to the root's right after a quiet king move does not end
    // the node (the side only shuffles towards what it already has).
    if (p == ResultUnknown) return ResultUnknown;
    if (SearchPly > 0 && QuietKingMoveFlags[SearchPly - 1] && p == RootDbResult[ColourIndex]) return ResultUnknown;
    if (p == ResultWin) return 32700 - static_cast<int>(SearchPly);
    if (p == ResultLoss) return static_cast<int>(SearchPly) - 32700;
    if (p == ResultDraw) return 0;
    return ResultUnknown;
}

// Compares cells only; killers hold no piece codes or captures.
bool SameMove(const CountedMove& m, const uint32_t killer[2]) {
    return static_cast<uint32_t>(m.FromCell()) == killer[0] && static_cast<uint32_t>(m.ToCell()) == killer[1];
}

}  // namespace

void SetClockForTests(long (*clockMs)()) { gClock = clockMs ? clockMs : WallClockMs; }

void SetStopFlag(std::atomic<int>* own) {
    gOwnStop = own;
    gOutsideStop = nullptr;
}

void SetStopFlag(int* outside) {
    gOutsideStop = outside;
    gOwnStop = nullptr;
}

void SetHandOverStop(const std::atomic<int>* handOver) { gHandOverStop = handOver; }

// The hand-over flag is tested before, and in addition to, whichever stop flag is set; atomic_ref
// reads the host's plain int atomically without writing it.
bool StopRequested() {
    if (gHandOverStop && gHandOverStop->load(std::memory_order_relaxed) != 0) return true;
    if (gOwnStop) return gOwnStop->load(std::memory_order_relaxed) != 0;
    if (gOutsideStop) return std::atomic_ref<int>(*gOutsideStop).load(std::memory_order_relaxed) != 0;
    return false;
}

void ClearOrderingTables() {
    memset(Killers, 0, sizeof Killers);
    memset(HistoryTable, 0, sizeof HistoryTable);
}

// Sorts moves[lo..hi] by descending score: i skips scores above the pivot and j skips scores below
// it. It recurses on the left part and loops on the right part; equal scores may change order.
void SortMoves(MoveList& moves, int lo, int hi) {
    while (lo < hi) {
        const int pivot = moves[(lo + hi) / 2].score;
        int i = lo, j = hi;
        while (i <= j) {
            while (moves[i].score > pivot) ++i;
            while (moves[j].score < pivot) --j;
            if (i <= j) {
                if (i < j) std::swap(moves[i], moves[j]);
                ++i;
                --j;
            }
        }
        if (lo < j) SortMoves(moves, lo, j);
        lo = i;
    }
}

// Negamax search of the current position to `depth` plies for the side to move; a nonzero pv marks
// a node on the principal line, where pruning is skipped. Returns 0 when aborted.
int AlphaBeta(uint64_t key, int depth, int alpha, int beta, int pv) {
    if (Aborted()) return 0;
    ++SearchNodes;
    CheckTime();
    const int ply = static_cast<int>(SearchPly);
    const int alpha0 = alpha;
    // A side with no move at this ply scores ply - kInfinity, the floor for any line from here. At
    // ply 6 the floor is -32761, so with beta at -32765 the node returns beta at once.
    int best = std::max(alpha, ply - kInfinity);
    if (best >= beta) return beta;

    // The root is never probed, since IterativeDeepening already holds its result; in
    // NoCapturesMode the probe waits until generation shows there is no capture.
    const bool probeDb = SoveliandaDb && ply > 0 && PieceTotal <= static_cast<uint32_t>(DbPieceLimit);
    if (probeDb && !NoCapturesMode) {
        const int p = ProbeResult(ProbeEndgameDb());
        if (p != ResultUnknown) return p;
    }

    MoveList& moves = gMoves[ply];
    uint8_t* occupied = gOccupied[ply];
    int captures = 0;
    const int n = GenerateNodeMoves(moves, occupied, captures);
    // A side with no legal move loses at this ply.
    if (n == 0) return ply - kInfinity;

    if (probeDb && NoCapturesMode && captures == 0) {
        const int p = ProbeResult(ProbeEndgameDb());
        if (p != ResultUnknown) return p;
    }

    // Captures are always played out; the ply arrays end the line regardless.
    if (((depth < 1 || ply > 255) && captures == 0) || ply >= kMaxPly - 2) return Evaluate(occupied);

    int hashFrom = -1, hashTo = -1;
    // The root and its children are never cut off by the table. The probe may narrow alpha and
    // beta for this node, and it supplies the stored move even when the entry is too shallow to
    // cut.
    if (depth > 1 && ply > 1) {
        int score = 0;
        if (ProbeTransposition(key, depth, score, alpha, beta, hashFrom, hashTo)) return score;
    }

    // Without a table move, a shallower search of this node is run to find one: d is min(depth -
    // 3, depth / 2) made odd, so depth 8 gives 5 and depth 4 gives 1. A depth-1 search stores
    // nothing, though.
    if (depth >= 4 && n > 1 && hashFrom < 0) {
        int d = std::min(depth - 3, depth / 2);
        if (d % 2 == 0) d += 1;
        AlphaBeta(key, d, alpha, beta, pv);
        if (Aborted()) return 0;
        int a = alpha, b = beta, s = 0;
        // Run on copies of the window, with its return value dropped: only the stored move, when
        // one is given, is kept.
        ProbeTransposition(key, 255, s, a, b, hashFrom, hashTo);
        // The inner search at this ply reused the move list: generate it again
        // so that the list and the occupied cells are this node's.
        GenerateNodeMoves(moves, occupied, captures);
    }

    bool crowningInList = false;
    // The order is: table move 20000, crowning 19000, first and second killer 18000 and 17000,
    // then history. A single move or a depth-1 node keeps the generation order.
    if (n > 1 && depth > 1) {
        for (CountedMove& m : moves) {
            if (m.FromCell() == hashFrom && m.ToCell() == hashTo)
                m.score = 20000;
            else if (m.Crowns()) {
                m.score = 19000;
                crowningInList = true;
            } else if (SameMove(m, Killers[ply][0]))
                m.score = 18000;
            else if (SameMove(m, Killers[ply][1]))
                m.score = 17000;
            else
                m.score = static_cast<int32_t>(HistoryTable[m.FromCell()][m.ToCell()]);
        }
        SortMoves(moves, 0, n - 1);
    }

    bool extended = false;
    // A forced position is searched one ply deeper: a single move with at least 8 pieces, or a
    // choice of two captures with at least 10 pieces.
    if ((n == 1 && PieceTotal >= 8) || (n == 2 && captures > 0 && PieceTotal >= 10)) {
        depth += 1;
        extended = true;
    }

    // Material only, 400 per man and 1000 per king, from the mover's view and with no square
    // terms; the pruning below compares it with the window.
    int mat = 400 * (static_cast<int>(PieceCounts[kWhiteMan]) - static_cast<int>(PieceCounts[kBlackMan])) +
              1000 * (static_cast<int>(PieceCounts[kWhiteKing]) - static_cast<int>(PieceCounts[kBlackKing]));
    if (SideColour == kBlack) mat = -mat;

    if (captures == 0 && !extended && !crowningInList && pv == 0) {
        // With material already at beta, the first 8 ordered moves get a null-window search 3
        // plies shallower, and the first that still reaches beta ends the node and is stored. The
        // test n >= 8 keeps moves[0..7] inside the list.
        if (depth >= 4 && n >= 8 && mat >= beta) {
            for (int k = 0; k < 8; ++k) {
                const CountedMove m = moves[k];
                MakeMove(m);
                const int v = -AlphaBeta(ChildKey(key, m), depth - 3, -beta, 1 - beta, 0);
                UnmakeMove(m);
                if (Aborted()) return 0;
                if (v >= beta) {
                    StoreTransposition(key, v, depth, alpha0, beta, m.FromCell(), m.ToCell());
                    return v;
                }
            }
        }
        // Far below alpha on material, the node loses a ply: at depth 5 with alpha 600, mat -400
        // is under 600 - 990, so depth becomes 4. Depth 1 here means exactly 1, because a quiet
        // node below 1 has already returned; there, with more than 4 pieces, mat at or below alpha
        // - 400 is returned unsearched.
        if (depth >= 7) {
            if (mat < alpha - 1000) depth -= 1;
        } else if (depth >= 4) {
            if (mat < alpha - 990) depth -= 1;
        } else if (depth == 3) {
            if (mat <= alpha - 390) depth = 2;
        } else if (depth <= 1) {
            if (mat <= alpha - 400 && PieceTotal > 4) return mat;
        }
    }

    memset(Killers[ply], 0, sizeof Killers[ply]);
    // The first move is searched with the node's pv and the full window. Later moves get a null
    // window with pv 0, and are searched again at full depth with pv restored only when they land
    // strictly inside (alpha, beta).
    const int pvAtEntry = pv;
    int bestIndex = 0;
    for (int k = 0; k < n; ++k) {
        const CountedMove m = moves[k];
        MakeMove(m);
        const uint64_t child = ChildKey(key, m);
        int v;
        if (k == 0) {
            v = -AlphaBeta(child, depth - 1, -beta, -alpha, pv);
        } else {
            pv = 0;
            alpha = std::max(alpha, best);
            // From the fourth move on, in a quiet, unextended node of depth 4 or more, a move that
            // does not crown goes two plies shallower instead of one while at least 8 pieces
            // remain.
            const bool reduce = k >= 3 && PieceTotal + static_cast<uint32_t>(m.Captures()) >= 8 && captures == 0 &&
                                !extended && depth >= 4 && !m.Crowns();
            v = -AlphaBeta(child, reduce ? depth - 2 : depth - 1, -alpha - 1, -alpha, pv);
            if (v > best) {
                pv = pvAtEntry;
                if (alpha < v && v < beta) v = -AlphaBeta(child, depth - 1, -beta, -alpha, pv);
            }
        }
        UnmakeMove(m);
        // Tested after UnmakeMove so that the board is restored before leaving.
        if (Aborted()) return 0;  // a broken-off result is neither kept nor stored
        if (v > best) {
            best = v;
            bestIndex = k;
        }
        // A score of kDecided or more is a found win; the remaining moves are not tried.
        if (best >= beta || best >= kDecided) break;
    }

    const CountedMove& M = moves[bestIndex];
    // The bound type comes from alpha0, the alpha on entry, not from the alpha that the table
    // probe or the loop raised.
    if (depth > 1) StoreTransposition(key, best, depth, alpha0, beta, M.FromCell(), M.ToCell());
    if (best > alpha0) {
        if (!M.Crowns()) {
            uint32_t (&killers)[2][2] = Killers[ply];
            if (SameMove(M, killers[0])) {
                killers[1][0] = killers[0][0];
                killers[1][1] = killers[0][1];
            } else {
                killers[1][0] = killers[0][0];
                killers[1][1] = killers[0][1];
                killers[0][0] = static_cast<uint32_t>(M.FromCell());
                killers[0][1] = static_cast<uint32_t>(M.ToCell());
            }
        }
        uint32_t& h = HistoryTable[M.FromCell()][M.ToCell()];
        // A depth-5 best move adds 25. Once an entry exceeds 16384, all entries over cells 5..39
        // are shifted right by 2, which keeps history under the killers' 17000.
        h += static_cast<uint32_t>(depth * depth);
        if (h > 16384)
            for (int f = 5; f <= 39; ++f)
                for (int t = 5; t <= 39; ++t) HistoryTable[f][t] >>= 2;
    }
    // When no move beat alpha, bestIndex is 0, so BestMove is the first ordered move.
    if (ply == 0) BestMove = M;
    return best;
}

int IterativeDeepening(double limitMs, char* info, size_t infoSize) {
    char scratch[kReportTextSize];
    // With no usable buffer, a local one takes the report text.
    if (!info || infoSize == 0) {
        info = scratch;
        infoSize = sizeof scratch;
    }
    SearchPly = 0;
    SearchNodes = 0;
    gTimedOut = false;
    gTimeoutArmed = false;
    gHardLimitMs = limitMs;
    const uint64_t rootKey = PositionKey();
    ClearOrderingTables();
    gSearchStart = gClock();

    const int p = SoveliandaDb ? ProbeEndgameDb() : ResultUnknown;
    RootDbResult[ColourIndex] = p;
    // The other side's view flips win and loss; draw and unknown stay the same.
    RootDbResult[ColourIndex ^ 1] = p == ResultWin ? ResultLoss : p == ResultLoss ? ResultWin : p;

    MoveList rootMoves;
    int rootCaptures = 0;
    const int rootCount = GenerateMoves(rootMoves, rootCaptures);
    if (rootCount == 0) {
        BestMoveValid = false;
        LastSearchDepth = 0;
        snprintf(info, infoSize, "Done... no move\n");
        return -kInfinity;
    }
    // A move of this position from the start: a search stopped or broken off
    // before an iteration completes plays it.
    BestMove = rootMoves[0];
    BestMoveValid = true;

    // Armed only now, so the setup above can never trip the timeout.
    gTimeoutArmed = true;
    int v = AlphaBeta(rootKey, 1, -kInfinity, kInfinity, 1);
    int lastScore = v;
    // The next iteration starts with a window of 20 on either side of the last score.
    int low = v - 20, high = v + 20;
    // Broken off in the first iteration: no depth completed.
    int depth = Aborted() ? 1 : 2;
    // The best move before the running search call; if that call is broken off, BestMove goes back
    // to this.
    CountedMove remembered = BestMove;
    char moveText[16];
    double elapsedSec = 0;
    while (depth < 255 && !Aborted()) {
        remembered = BestMove;
        v = AlphaBeta(rootKey, depth, low, high, 1);
        static const int kWiden[2] = {410, 1010};
        // A score on or beyond a window edge is searched again, first at plus or minus 410, then
        // 1010, then with the full window: v = 100 failing high gives [-310, 510].
        for (int widen = 0; !Aborted() && (v <= low || v >= high) && widen < 3; ++widen) {
            remembered = BestMove;
            if (widen < 2) {
                low = v - kWiden[widen];
                high = v + kWiden[widen];
            } else {
                low = -kInfinity;
                high = kInfinity;
            }
            v = AlphaBeta(rootKey, depth, low, high, 1);
        }
        low = v - 20;
        high = v + 20;
        const long elapsed = gClock() - gSearchStart;
        elapsedSec = static_cast<double>(elapsed) / 1000.0;
        if (Aborted()) break;
        lastScore = v;
        // Ends after this iteration once 0.7 of the limit has passed (700 of 1000 ms), or at a
        // decided score.
        if (static_cast<double>(elapsed) > 0.7 * limitMs || v > kDecided || v < -kDecided) break;
        // With a single root move, the search ends after the depth-2 iteration and reports 0.
        if (rootCount == 1) {
            BestMove = rootMoves[0];
            v = lastScore = 0;
            break;
        }
        MoveToInfoText(BestMove, moveText, sizeof moveText);
        const double nps = elapsedSec > 0 ? (SearchNodes + 1.0) / elapsedSec : 0.0;
        // The host receives the rate in thousands of nodes per second.
        if (SearchReport) SearchReport(v, depth, static_cast<int>(nps * 0.001), moveText, "Sovelianda");
        snprintf(info, infoSize,
                 "Sovelianda think... [depth: %i] [move: %s] [time: %.2f] [eval: %i] [nodes: %u] [n/sec: %.2f]\n",
                 depth, moveText, elapsedSec, v, SearchNodes, nps);
        depth += 1;
    }
    gTimeoutArmed = false;
    const bool aborted = Aborted();
    // Cleared so that the next search starts without a stale timeout; the caller's stop flag is
    // left as it is.
    gTimedOut = false;
    // After a broken-off iteration, the move and score of the last completed one are used and
    // depth goes back to it; a broken-off first iteration reports depth 0.
    if (aborted) {
        BestMove = remembered;
        depth -= 1;
        v = lastScore;
    }
    LastSearchDepth = depth;
    MoveToInfoText(BestMove, moveText, sizeof moveText);
    const double nps = elapsedSec > 0 ? (SearchNodes + 1.0) / elapsedSec : 0.0;
    snprintf(info, infoSize, "Done... [depth: %i] [move: %s] [time: %.2f] [eval: %i] [nodes: %u] [n/sec: %.2f]\n",
             depth, moveText, elapsedSec, v, SearchNodes, nps);
    return v;
}

}  // namespace sov
