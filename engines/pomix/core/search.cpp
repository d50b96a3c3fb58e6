/*
 * Scores positions by negamax. Quiescence plays out compulsory captures without standing pat, then
 * stands pat on the evaluation and tries promotions. Search works through, in order, depth and
 * stop checks, mate-distance bounds of ±20000 around Ply, the endgame database, a repetition check
 * over quiet king moves, the table probe, verified fail-low pruning, internal deepening and move
 * ordering. It ends with a principal-variation loop that reduces late moves. Nested searches at
 * the same ply share that ply's record with their caller, and nothing is stored once a stop is
 * seen.
 */
#include "search.h"

#include "board.h"
#include "evaluate.h"
#include "hash_table.h"
#include "platform.h"

namespace pomix {

std::atomic<bool> EngineStopped{false};
std::atomic<bool> TimedOut{false};
uint32_t SearchStartTick = 0;
uint32_t SearchDeadline = 0;

// Unsigned subtraction stays correct across a wrap of the tick counter.
uint32_t ElapsedMs() { return plat::GetTickCount() - SearchStartTick; }

namespace {

// Pruning margins by remaining depth, indexed 1..3 through Clamp13: MarginM serves the quiescence
// test, MarginB the depth-1 test and MarginA deeper ones.
const int32_t MarginM[4] = {0, 100, 150, 200};
const int32_t MarginB[4] = {0, 70, 100, 130};
const int32_t MarginA[4] = {0, 40, 55, 70};

int Clamp13(int i) { return i < 1 ? 1 : i > 3 ? 3 : i; }

uint32_t CaptureScore(const MoveRecord& m) {
    // 2 for a crowning, 1 per captured piece and 2 more per captured king: taking two pieces, one
    // of them a king, and crowning gives 6.
    uint32_t s = (m.before != m.after ? 2 : 0) + m.n;
    for (int i = 1; i <= m.n; ++i)
        if (IsKing(m.capturedCode[i])) s += 2;
    return s;
}

bool QuietKingMove(const MoveRecord* m) { return m && m->n == 0 && IsKing(m->before); }

// The loop over an ordered list of captures or promotions.
int32_t QuiescenceLoop(int n, int32_t alpha, int32_t beta, int32_t best, bool ordered) {
    // best enters as the floor: -100000 for compulsory captures, the stand-pat value for
    // promotions. The result is fail-soft, the cutting value itself on a cutoff.
    for (int k = 1; k <= n; ++k) {
        if (ordered)
            MakeOrderedMove(k);
        else
            MakeMove(k);
        const int32_t v = -Quiescence(-beta, -alpha);
        UnmakeMove();
        if (v > best) {
            best = v;
            if (v > alpha) {
                alpha = v;
                if (v >= beta) return v;
            }
        }
    }
    return best;
}

}  // namespace

int32_t Quiescence(int32_t alpha, int32_t beta) {
    // The side to move has lost, and losses nearer the root score lower.
    if (WhiteCount == 0 || BlackCount == 0) return Ply - 20000;
    // No result here can exceed 20000 - Ply or fall below Ply - 20000, so a window outside that
    // range is decided at once: at ply 10, any alpha of 19990 or more returns 19990.
    if (20000 - Ply <= alpha) return 20000 - Ply;
    if (Ply - 20000 >= beta) return Ply - 20000;
    // Captures and promotions add at most a few dozen plies beyond the
    // search's 200; the stack's end is never passed.
    if (Ply >= kPlies - 1) return Evaluate();
    int n = GenerateCaptures();
    // A single capture is forced, so it is searched without sorting or stand pat.
    if (n == 1) {
        MakeMove(1);
        const int32_t v = -Quiescence(-beta, -alpha);
        UnmakeMove();
        return v;
    }
    // With captures available the side may not stand pat, hence the -100000 floor.
    if (n > 1) {
        PlyRecord& cur = CurrentPly();
        for (int i = 1; i <= n; ++i) cur.score[i] = CaptureScore(cur.moves[i]);
        SortOrder();
        return QuiescenceLoop(n, alpha, beta, -100000, true);
    }
    // With no capture, the evaluation is a lower bound and only promotions are searched beyond it.
    const int32_t stand = Evaluate();
    if (stand > alpha) {
        alpha = stand;
        if (stand >= beta) return stand;
    }
    n = GeneratePromotions();
    return QuiescenceLoop(n, alpha, beta, stand, false);
}

int32_t Search(int32_t alpha, int32_t beta, int depth, int pvNode, int pruneOk, int dbExact, int depthFloor) {
    // Past ply 200 the tree ends in quiescence.
    if (depth <= 0 || Ply > 200) return Quiescence(alpha, beta);
    if (SearchStopped()) return alpha;
    if (ElapsedMs() > SearchDeadline) {
        TimedOut.store(true, std::memory_order_relaxed);
        return alpha;
    }
    if (WhiteCount == 0 || BlackCount == 0) return Ply - 20000;
    if (20000 - Ply <= alpha) return 20000 - Ply;
    if (Ply - 20000 >= beta) return Ply - 20000;
    const int32_t alpha0 = alpha;
    int32_t best = -100000;

    const int pieces = WhiteCount + BlackCount;
    const bool dbTerritory = pieces <= DbPieceLimit.load(std::memory_order_relaxed);
    if (dbTerritory) {
        // With dbExact, wins and losses get exact distance scores. Otherwise only draws are taken
        // outright, and a win or loss returns ±3000 only when that alone settles the window (beta
        // ≤ 3000, alpha ≥ -3000); in all other cases the search goes on.
        const int32_t p = ProbeEndgameDatabase();
        if (dbExact) {
            if (p == ResultWin) return 20000 - Ply;
            if (p == ResultLoss) return Ply - 20000;
        }
        if (p == ResultDraw) return 0;
        if (p == ResultWin && beta <= 3000) return 3000;
        if (p == ResultLoss && alpha >= -3000) return -3000;
    }

    PlyRecord& cur = CurrentPly();
    uint32_t slot;
    // The keys are saved in the ply record for the repetition check of deeper plies.
    ComputeKeys(cur.key1, cur.key2, slot, &cur.key3);
    const int32_t k1 = cur.key1, k2 = cur.key2;

    // Repetition of a position reached by quiet king moves inside the search.
    if (Ply - 4 > 0 && QuietKingMove(PlyStack[Ply - 1].made) && QuietKingMove(PlyStack[Ply - 2].made)) {
        for (int i = Ply - 4; i > 0; i -= 2) {
            const MoveRecord* first = PlyStack[i].made;
            const MoveRecord* second = PlyStack[i + 1].made;
            if (first->n > 0 || second->n > 0 || !IsKing(first->before)) continue;
            if (!IsKing(second->before)) break;
            if (PlyStack[i].key1 == cur.key1 && PlyStack[i].key2 == cur.key2 && PlyStack[i].key3 == cur.key3)
                return 0;
        }
    }

    int32_t ttScore;
    if (ProbeScore(k1, k2, slot, alpha, beta, pvNode, ttScore, depth, Ply)) return ttScore;

    ClearListReady();

    // Shallow fail-low pruning, verified by a shallower search.
    if (!dbTerritory && !pvNode && pruneOk && depthFloor < depth && alpha > -1000 && alpha < 1000) {
        int m = depth - 3;
        if (depthFloor > m) m = depthFloor;
        if (m < 0) m = 0;
        bool verify = true;
        int32_t margin = 0, v = 0;
        // With m 0 the test is a quiescence search at alpha - MarginM; depth 2 uses 150.
        if (m == 0) {
            margin = MarginM[Clamp13(depth)];
            v = Search(alpha - margin, alpha - margin + 1, 0, 0, 0, dbExact, 0);
        } else {
            const int32_t preMargin = m == 1 ? 135 : 75;
            const int32_t pre = Search(alpha - preMargin, alpha - preMargin + 1, 0, 0, 0, dbExact, 0);
            // A pre-check that beats its margin shows the node is not clearly losing, and pruning
            // is dropped.
            if (pre > alpha - preMargin) {
                verify = false;
            } else if (m == 1) {
                margin = MarginB[Clamp13(depth - 1)];
                v = Search(alpha - margin, alpha - margin + 1, 1, 0, 0, dbExact, depthFloor);
            } else {
                margin = MarginA[Clamp13(depth - m)];
                v = Search(alpha - margin, alpha - margin + 1, m, 0, 0, dbExact, depthFloor);
            }
        }
        if (verify && v <= alpha - margin) {
            // A failure below alpha - margin is returned raised by the margin, still at most
            // alpha, and stored as an upper bound at full depth; scores at or below -19000 stay as
            // found.
            best = v <= -19000 ? v : v + margin;
            if (!SearchStopped()) StoreScore(k1, k2, slot, depth, kUpper, best, Ply);
            return best;
        }
    }

    int hashBest, hashSecond, hashMoveDepth;
    ProbeMoves(k1, k2, slot, hashBest, hashSecond, hashMoveDepth);

    // Internal deepening when the hash move is missing or shallow: a full-window search of this
    // same position, at depth - 2 on the principal variation or (depth + 1) / 5 elsewhere (depth 9
    // gives 2). When that search builds and orders a list at this ply, the move loop below reuses
    // it.
    if (pvNode && depth > 2 && (hashBest == 0 || hashMoveDepth < depth - 2)) {
        Search(-20000, 20000, depth - 2, 1, 0, dbExact, depthFloor - 1 > 0 ? depthFloor - 1 : 0);
    } else if (!pvNode && !cur.listReady && depth > 3 && (hashBest == 0 || (depth + 1) / 5 > hashMoveDepth)) {
        Search(-20000, 20000, (depth + 1) / 5, 1, 0, dbExact, (depth + 1) / 5);
    }

    int n;
    if (!cur.listReady) {
        n = GenerateMoves();
        if (n == 0) return Ply - 20000;
        if (n > 1) {
            const bool quiet = cur.moves[1].n == 0;
            for (int i = 1; i <= n; ++i) {
                const MoveRecord& m = cur.moves[i];
                if (!quiet) {
                    cur.score[i] = CaptureScore(m);
                    continue;
                }
                // Quiet moves score their history share plus noise of 0..4; a crowning scores
                // 4096, the first killer 2048 and the second 2000, all below the hash moves.
                uint32_t s = HistoryScore(m) + Random32() % 5;
                if (m.before != m.after) s = 4096;
                if (IsKiller(Killer1[Ply], m))
                    s = 2048;
                else if (IsKiller(Killer2[Ply], m))
                    s = 2000;
                cur.score[i] = s;
            }
        }
        // Hash indices beyond this list are ignored; best is set last, so it wins when both name
        // the same index.
        if (hashSecond != 0 && hashSecond <= n) cur.score[hashSecond] = 4999;
        if (hashBest != 0 && hashBest <= n) cur.score[hashBest] = 5000;
        SortOrder();
        // The killers of the next two plies are cleared, so the children start without moves left
        // by other branches.
        ClearKillers(Ply + 1);
        ClearKillers(Ply + 2);
    } else {
        // A list built by a nested search at this ply is reused as ordered, and the hash moves are
        // moved forward with hashBest last.
        n = cur.count;
        if (n == 0) return Ply - 20000;
        if (hashSecond != 0) PromoteMove(hashSecond);
        if (hashBest != 0) PromoteMove(hashBest);
    }

    const bool quietList = cur.moves[1].n == 0;
    for (int k = 1; k <= n; ++k) {
        const MoveRecord& moving = cur.moves[cur.order[k]];
        // dbExact passes to the child only after a quiet king move; every other move gives the
        // child exact database scores.
        const int childDb = quietList && IsKing(moving.before) ? dbExact : 1;
        MakeOrderedMove(k);
        int32_t v;
        // A forced move is searched without using up depth.
        if (n == 1) {
            v = -Search(-beta, -alpha, depth, pvNode, 1, childDb, depthFloor);
        } else if (pvNode && k == 1) {
            v = -Search(-beta, -alpha, depth - 1, 1, 1, childDb, depthFloor - 1);
        } else if (pvNode) {
            // Later moves on the principal variation get a null window first and a full window
            // again only if they beat alpha.
            v = -Search(-alpha - 1, -alpha, depth - 1, 0, 0, childDb, depthFloor - 1);
            if (v > alpha) v = -Search(-beta, -alpha, depth - 1, 1, 1, childDb, depthFloor - 1);
        } else if (k <= 2 || depth < 3 || depthFloor >= depth) {
            v = -Search(-alpha - 1, -alpha, depth - 1, 0, k <= 2 ? 1 : 0, childDb, depthFloor - 1);
        } else {
            // Later moves are reduced to depth - 2, never below depthFloor - 1, and searched again
            // at depth - 1 when they beat alpha.
            const int reduced = depthFloor - 1 > depth - 2 ? depthFloor - 1 : depth - 2;
            v = -Search(-alpha - 1, -alpha, reduced, 0, 0, childDb, depthFloor - 1);
            if (v > alpha) v = -Search(-beta, -alpha, depth - 1, 0, 1, childDb, depthFloor - 1);
        }
        UnmakeMove();
        // An interrupted child's value is unreliable, so it is neither used nor stored.
        if (SearchStopped()) return alpha;
        if (v > best) {
            best = v;
            if (v > alpha) {
                // The new best goes to the front of the order, and its list index, cur.order[1],
                // is stored; the table keeps indices, which name the right move only in a list
                // built the same way for this position.
                MoveToFront(k);
                StoreMove(k1, k2, slot, cur.order[1], depth);
                alpha = v;
                if (v >= beta) {
                    const MoveRecord& m = cur.moves[cur.order[1]];
                    // Only quiet, non-crowning cutoff moves become killers, and a new one shifts
                    // killer 1 into killer 2.
                    if (quietList && m.before == m.after && !IsKiller(Killer1[Ply], m)) {
                        Killer2[Ply] = Killer1[Ply];
                        Killer1[Ply] = Killer{m.from, m.to, m.before};
                    }
                    if (quietList) {
                        // The cutoff move counts as good, and order slots 2 to k, taken as the
                        // moves searched before it, count as tried.
                        HistoryGood(m, depth);
                        for (int j = 2; j <= k; ++j) HistoryTried(cur.moves[cur.order[j]], depth);
                    }
                    if (!SearchStopped()) StoreScore(k1, k2, slot, depth, kLower, v, Ply);
                    return v;
                }
            }
        }
    }
    // At a null-window node any best above alpha0 has already cut off, so exact scores come only
    // from principal-variation nodes.
    if (!SearchStopped()) {
        if (best <= alpha0)
            StoreScore(k1, k2, slot, depth, kUpper, best, Ply);
        else if (pvNode && best < beta)
            StoreScore(k1, k2, slot, depth, kExact, best, Ply);
    }
    return best;
}

}  // namespace pomix
