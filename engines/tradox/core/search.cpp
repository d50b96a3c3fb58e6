// Node search, root search and iterative deepening.
#include "search.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "board_array_support.h"
#include "database.h"
#include "evaluate.h"
#include "platform.h"
#include "table.h"

namespace tradox {

// Counts every node visited. AlphaBeta checks the clock every 8192 nodes, and Speed and the
// reports read this counter.
uint32_t gNodeCounter = 0;
int gRootIterationDepth = 0;
MoveList gRootMoves;
PackedMove gRootBestMove{};
HostMoveRecord gMoveRecord{};
SearchInfoCallback gReportCallback = nullptr;

namespace {

// kKillerPlies is the number of killer rows, kPlyLimit is the ply at which AlphaBeta stops and
// evaluates, and scores of at least kWin are treated as decided.
enum : int { kKillerPlies = 64, kPlyLimit = 60, kWin = 9744 };

// One killer move by cells. count records how often it cut, and the three slots of a ply are kept
// in falling count.
struct Killer {
    int from, to, count;
};

// Scratch for one ply, indexed by gSearchPly. score and used are indexed by move index, and order
// lists the indices that PickNext scans.
struct PlyData {
    MoveList moves;
    std::vector<int> score;
    std::vector<int> order;     // indices in the order taken
    std::vector<uint8_t> used;
    std::vector<int> taken;     // skipped and searched moves of the move loop, in order
};

PlyData gPly[kMaxPly];
Killer gKillers[kKillerPlies][3];
// History bonuses indexed [from][to]. Only cells 5 to 40 are ever cleared or aged.
uint32_t gHistory[kCells][kCells];
// Cutoff and fail counts per from-to pair. They start at 1 and drive history pruning and the
// late-move reduction.
uint32_t gCutoffCounts[kCells][kCells];
uint32_t gFailCounts[kCells][kCells];
// The database result at the root, indexed by side code. It starts as ResultUnknown and is filled
// by SearchRoot.
int gRootDbResult[3];
int gLastReportedScore = 0;
double gSearchStartMs = 0;
double gSearchBudgetMs = 0;
StopSource gStop;
// Set by the hard time limit or the stop hook, and read by SearchStopped together with the flags
// in gStop.
std::atomic<int> gTimedOut{0};
// The stop hook: in the iteration whose depth is gHookDepth, the search times out after gHookNodes
// nodes.
int gHookDepth = 0;
uint32_t gHookNodes = 0;
uint32_t gHookCount = 0;
int gLastCompletedDepth = 0;
bool gLastStopped = false;
// A node of the running iteration ended early on a stop or the time-out:
// the iteration's result is not whole. Cleared as each iteration starts.
bool gBrokenOff = false;
// Nodes spent under each root move in the current iteration. They are scaled down and used to
// reorder gRootMoves.
std::vector<uint32_t> gRootNodeCounts;
// Whether the root moves are captures, as GenerateMoves reported. Root children receive it as
// afterCapture.
bool gRootCaptures = false;

// Indexed by childDepth, where futility reduction only uses 3 to 31. For example, childDepth 5 has
// a margin of 600.
const int kFutilityMargins[32] = {0,    0,    0,    400,  500,  600,  700,  800,  900,  1000, 1100,
                                  1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900, 2000, 2100, 2200,
                                  2300, 2400, 2500, 2600, 2700, 2800, 2900, 3000, 3100, 4000};

double WallClockMs() { return static_cast<double>(plat::ProcessClockMs()); }
// SetClockForTests can replace this. NowMs always goes through it.
double (*gClock)() = WallClockMs;
double NowMs() { return gClock(); }

int TotalPieces() {
    return gPieceCounts[kWhiteMan] + gPieceCounts[kWhiteKing] + gPieceCounts[kBlackMan] + gPieceCounts[kBlackKing];
}
int SidePieces(int side) {
    return side == kWhite ? gPieceCounts[kWhiteMan] + gPieceCounts[kWhiteKing]
                          : gPieceCounts[kBlackMan] + gPieceCounts[kBlackKing];
}

// Thousands of nodes per second. For example, 2,000,000 nodes in 2 s gives 1000, and a zero or
// negative elapsed time gives 0.
int Speed(double elapsedSeconds) {
    if (elapsedSeconds <= 0) return 0;
    return static_cast<int>(gNodeCounter / elapsedSeconds / 1000.0);
}

void Report(int score, int depth, int speed, const char* bestLine, const char* current) {
    if (gReportCallback) gReportCallback(score, depth, speed, bestLine, current);
}

void WriteInfo(char* info, size_t size, const char* line) {
    // snprintf truncates to size and terminates the string, so a short buffer only loses the tail.
    if (info && size > 0) snprintf(info, size, "%s", line);
}

void PrintInfo(const char* line) {
    printf("\n%s", line);
    fflush(stdout);
}

// Cutoff and fail counts restart at 1, history at 0.
void ClearOrderingTables() {
    for (int f = 5; f <= 40; ++f)
        for (int t = 5; t <= 40; ++t) {
            gHistory[f][t] = 0;
            gCutoffCounts[f][t] = 1;
            gFailCounts[f][t] = 1;
        }
}

// The database rule of a node: true when it decides the node (score in r).
bool DatabaseDecides(const Board& b, int side, int& r) {
    // A database win scores 9000 - 100*pieces. For example, six pieces give 8400, so a won ending
    // with fewer pieces scores higher.
    const int pieces = TotalPieces();
    const int answer = ProbeEndgameDb(b, side);
    if (answer == ResultUnknown) return false;
    const int ply = gSearchPly;
    // If the probe only repeats this side's root result and the previous ply's quiet-king flag is
    // 1, the node is searched normally. The index is clamped to kMaxPly-1.
    if (answer == gRootDbResult[side] && ply > 0 && gQuietKingMoveFlags[std::min(ply - 1, kMaxPly - 1)] == 1)
        return false;
    switch (answer) {
        case ResultWin: r = 9000 - 100 * pieces; return true;
        case ResultLoss: r = 100 * pieces - 9000; return true;
        case ResultDraw: r = 0; return true;
        // Any other database value is reported and the node is searched normally.
        default: ReportUnknownDatabaseValue(); return false;
    }
}

// The database is consulted for a position without captures only when a database is loaded,
// no-captures mode is on, and the piece count is within its limit.
bool NoCapturesDbActive() { return gDb && gNoCapturesMode && TotalPieces() <= gDbPieceLimit; }

// A man moving onto the row before the last with both squares in front of
// that cell empty or off the board (read before the move is made).
bool AdvancingMan(const Board& b, const PackedMove& m, int side) {
    // Only plain man moves that do not crown qualify. King moves and crowning moves return false.
    if (!(m.OldCode() & kManBit) || (m.NewCode() & kKingBit)) return false;
    const int to = m.To();
    auto open = [&](int c) { return b.cell[c] == kEmpty || b.cell[c] == kOffBoard; };
    // White men land on cells 10 to 13. For example, to = 13 checks cells 9 and 8, and a gap cell
    // counts as open.
    if (side == kWhite) return to >= 10 && to <= 13 && open(to - 4) && open(to - 5);
    return to >= 32 && to <= 35 && open(to + 4) && open(to + 5);
}

int CapturedValue(const PackedMove& m) {
    int v = 0;
    // For example, two men and a king give 500.
    for (int i = 0; i < m.Captures(); ++i) v += (m.CapturedCode(i) & kKingBit) ? 300 : 100;
    return v;
}

// The index of the highest unused score (the first of equal ones), -1 when
// every move was taken.
int PickNext(PlyData& pd) {
    // This is a selection step costing O(n) per pick. Each index is returned once, because used
    // marks it, and ties go to the one that comes first in order.
    int best = -1;
    for (size_t i = 0; i < pd.order.size(); ++i) {
        const int idx = pd.order[i];
        if (pd.used[idx]) continue;
        if (best < 0 || pd.score[idx] > pd.score[best]) best = idx;
    }
    if (best >= 0) pd.used[best] = 1;
    return best;
}

// This must run after the moves are generated and before scores are written, since score and used
// are sized to the move count.
void ResetOrder(PlyData& pd) {
    const size_t n = pd.moves.size();
    pd.score.assign(n, 0);
    pd.used.assign(n, 0);
    pd.order.resize(n);
    for (size_t i = 0; i < n; ++i) pd.order[i] = static_cast<int>(i);
}

void UpdateKillers(int ply, int from, int to) {
    // Plies outside the table are ignored.
    if (ply < 0 || ply >= kKillerPlies) return;
    Killer* k = gKillers[ply];
    for (int j = 0; j < 3; ++j) {
        if (k[j].from == from && k[j].to == to) {
            ++k[j].count;
            // A repeat hit moves up one slot when it overtakes the slot above, so slot 0 holds the
            // most frequent killer.
            if (j > 0 && k[j].count > k[j - 1].count) std::swap(k[j], k[j - 1]);
            return;
        }
    }
    // A new killer always replaces the lowest slot.
    k[2] = {from, to, 1};
}

void AddHistory(int ply, int from, int to) {
    // The bonus is the square of the remaining iteration depth plus 2. For example, iteration 9 at
    // ply 3 gives 8*8 = 64, and moves below the iteration depth get at least 0.
    const int bonus = std::max(0, gRootIterationDepth - ply + 2);
    gHistory[from][to] += static_cast<uint32_t>(bonus * bonus);
    // Once an entry reaches 16384, every entry is halved, rounding up, which ages old values and
    // keeps them bounded.
    if (gHistory[from][to] >= 16384)
        for (int f = 5; f <= 40; ++f)
            for (int t = 5; t <= 40; ++t) gHistory[f][t] = (gHistory[f][t] + 1) / 2;
}

int Quiescence(Board& b, int depth, int ext, int alpha, int beta, int side, int nodeType) {
    const int ply = gSearchPly;
    const int other = side ^ 3;
    PlyData& pd = gPly[ply];
    // As in AlphaBeta, when a capture exists only captures are searched, so this branch has no
    // stand-pat score. Crowning captures are tried first, then the bigger captures.
    if (HasCapture(b, side)) {
        pd.moves.clear();
        GenerateCaptures(b, pd.moves, side);
        ResetOrder(pd);
        for (size_t i = 0; i < pd.moves.size(); ++i)
            pd.score[i] = CapturedValue(pd.moves[i]) + (pd.moves[i].Crowns() ? 10000 : 0);
        int best = -32767;
        for (int idx; (idx = PickNext(pd)) >= 0;) {
            const PackedMove m = pd.moves[idx];
            MakeMove(b, m, side);
            const int v = -AlphaBeta(b, depth - 1, ext, -beta, -alpha, other, -nodeType, false, true);
            UnmakeMove(b, m, side);
            if (v > best) best = v;
            if (v >= beta) return v;
            if (v > alpha) alpha = v;
        }
        return best;
    }
    // A full-window node (nodeType 0) asks for the full evaluation, with no lazy cut.
    int s = Evaluate(b, side, alpha, beta, nodeType == 0);
    if (s >= beta) return s;
    if (s > alpha) alpha = s;
    // Men one step from the crowning row. Each one stepping onto an empty square is tried as a
    // crowning move.
    static const int kWhiteRow[4] = {A7, C7, E7, G7};
    static const int kBlackRow[4] = {H2, F2, D2, B2};
    const int* row = side == kWhite ? kWhiteRow : kBlackRow;
    const int man = side == kWhite ? kWhiteMan : kBlackMan;
    const int king = side == kWhite ? kWhiteKing : kBlackKing;
    const int d1 = side == kWhite ? -4 : 4, d2 = side == kWhite ? -5 : 5;
    for (int i = 0; i < 4; ++i) {
        const int from = row[i];
        if (b.cell[from] != man) continue;
        for (int d : {d1, d2}) {
            const int to = from + d;
            if (b.cell[to] != kEmpty) continue;
            PackedMove m{};
            // Built by hand. Each word holds a cell in its low byte and a piece code from bit 8,
            // with the to-word carrying the king code, and count 2 means no captures.
            m.word[0] = static_cast<uint16_t>(from | (man << 8));
            m.word[1] = static_cast<uint16_t>(to | (king << 8));
            m.count = 2;
            MakeMove(b, m, side);
            const int v = -AlphaBeta(b, depth - 1, ext, -beta, -alpha, other, -nodeType, false, false);
            UnmakeMove(b, m, side);
            if (v > s) s = v;
            if (v >= beta) return v;
            if (v > alpha) alpha = v;
        }
    }
    return s;
}

}  // namespace

void SetClockForTests(double (*clockMs)()) { gClock = clockMs ? clockMs : WallClockMs; }

void SetStopHook(int depthOfStop, uint32_t nodes) {
    gHookDepth = depthOfStop;
    gHookNodes = nodes;
    gHookCount = 0;
}

bool SearchStopped() {
    // Relaxed loads are enough here: a stop only has to be seen eventually, and it orders no other
    // data.
    if (gTimedOut.load(std::memory_order_relaxed)) return true;
    if (gStop.atomicFlag && gStop.atomicFlag->load(std::memory_order_relaxed)) return true;
    if (gStop.plainFlag && __atomic_load_n(gStop.plainFlag, __ATOMIC_RELAXED)) return true;
    if (gStop.handOverFlag && gStop.handOverFlag->load(std::memory_order_relaxed)) return true;
    return false;
}

// A node's check for a stop: when one has come, the node ends at once and
// the iteration is marked broken off.
bool BreakOff() {
    if (!SearchStopped()) return false;
    gBrokenOff = true;
    return true;
}

// nodeType 0 marks a full-window node whose children follow the full-window rules. Other nodes
// pass -nodeType to their children. afterCapture is true when the move leading here came from a
// capture list.
int AlphaBeta(Board& b, int depth, int ext, int alpha, int beta, int side, int nodeType, bool noHashProbe,
              bool afterCapture) {
    // 1-2: node count, clock, stop.
    // The hard limit, twice the budget, holds from the first iteration on, so
    // no position makes a nearly empty clock run over by seconds.
    if ((++gNodeCounter & 8191) == 0) {
        // The limit is twice the budget, as the comment above explains.
        if (NowMs() - gSearchStartMs > 2 * gSearchBudgetMs) gTimedOut = 1;
    }
    if (gHookDepth && gRootIterationDepth == gHookDepth && ++gHookCount >= gHookNodes) gTimedOut = 1;
    // The 0 returned here is not used as a score. gBrokenOff marks the iteration as incomplete.
    if (BreakOff()) return 0;
    const int ply = gSearchPly;
    // 3: the ply limit.
    if (ply >= kPlyLimit) return Evaluate(b, side, alpha, beta, nodeType == 0);
    // 4: the database.
    if (DatabaseCovers(TotalPieces())) {
        int r;
        if (DatabaseDecides(b, side, r)) return r;
    }
    // 5: mate distance.
    if (9999 - ply < beta) {
        beta = 9999 - ply;
        if (beta <= alpha) return beta;
    }
    if (depth <= 0) return Quiescence(b, depth, ext, alpha, beta, side, nodeType);

    const int other = side ^ 3;
    // Full node. 1: the table.
    int hashFrom = kNoMoveCell, hashTo = kNoMoveCell, probeFlag = 1;
    if (!noHashProbe) {
        int score;
        if (ProbeTransposition(depth, score, alpha, beta, hashFrom, hashTo, probeFlag, nodeType == 0)) return score;
    }
    // 2-3: moves.
    const bool hasCapture = HasCapture(b, side) != 0;
    // The no-captures database is consulted only for positions without a capture, after the
    // transposition table has missed.
    if (!hasCapture && NoCapturesDbActive()) {
        int r;
        if (DatabaseDecides(b, side, r)) return r;
    }
    PlyData& pd = gPly[ply];
    pd.moves.clear();
    if (hasCapture) GenerateCaptures(b, pd.moves, side);
    else GenerateQuietMoves(b, pd.moves, side);
    const int n = static_cast<int>(pd.moves.size());
    // A side with no move loses, scoring ply-10000, so a loss found later scores higher.
    if (n == 0) return ply - 10000;
    const uint64_t savedKey = gPositionKey;
    // 4: extensions.
    if (n == 1) ext += 20;
    else if (n == 2) ext += 8;
    if (ext > 31) {
        ext -= 32;
        depth += 1;
    }
    // 5: enhanced transposition cut-off.
    if (depth >= 4 && beta > -1500) {
        for (int i = std::min(n - 1, 10); i >= 0; --i) {
            const PackedMove& m = pd.moves[i];
            uint64_t key = savedKey ^ gSideKey ^ gKeyTable[m.From()][m.OldCode() & 15] ^
                           gKeyTable[m.To()][m.NewCode() & 15];
            for (int k = 2; k < m.count; ++k) key ^= gKeyTable[m.word[k] & 63][(m.word[k] >> 8) & 15];
            const TransEntry* e = FindEntry(key);
            if (e && e->depth >= depth - 1 && (e->flags & 3) == kBoundUpper && e->score <= -beta) return -e->score;
        }
    }
    // 6: internal iterative deepening.
    bool materialKnown = false;
    int material = 10000;
    if (hashFrom == kNoMoveCell) {
        if (n >= 2) {
            material = EvaluateMaterial(b, side);
            materialKnown = true;
        }
        // Internal deepening runs only when the table gave no move. Full-window nodes need depth 4
        // or more, while other nodes need depth 8 or more and material within 100 of alpha.
        if ((nodeType == 0 && depth >= 4) || (nodeType != 0 && depth >= 8 && material > alpha - 100)) {
            // For example, a non-full-window node at depth 10 searches at d2 = 5.
            const int d2 = nodeType == 0 ? depth - 2 : std::min(depth / 2, depth - 2);
            int a = alpha, bestScore = -32767, bestIdx = -1;
            for (int i = 0; i < n; ++i) {
                const PackedMove m = pd.moves[i];
                MakeMoveHashed(b, m, side);
                const int v = -AlphaBeta(b, d2 - 1, ext, -beta, -a, other, -nodeType, true, hasCapture);
                UnmakeMove(b, m, side);
                // The key is restored from savedKey after each move, as every loop here does.
                gPositionKey = savedKey;
                if (v > bestScore) {
                    bestScore = v;
                    bestIdx = i;
                    if (v > a) a = v;
                }
                if (v >= beta) break;
            }
            if (bestIdx >= 0) {
                hashFrom = pd.moves[bestIdx].From();
                hashTo = pd.moves[bestIdx].To();
            }
            // A decided loss below alpha, or a decided win at or above beta, is returned from the
            // shallow search without a full one.
            if (bestScore < alpha && bestScore <= -kWin) return bestScore;
            if (bestScore >= beta && bestScore >= kWin) return bestScore;
        }
    }
    // 7: ordering scores.
    ResetOrder(pd);
    for (int i = 0; i < n; ++i) {
        const PackedMove& m = pd.moves[i];
        const bool isHash = m.From() == hashFrom && m.To() == hashTo;
        int s;
        if (hasCapture) {
            s = isHash ? 100000 : (m.Crowns() ? 10000 : 0) + CapturedValue(m);
        } else if (isHash) {
            s = 1000;
        } else if (m.Crowns()) {
            s = 800;
        } else {
            s = static_cast<int>(gHistory[m.From()][m.To()]) - 16384;
            if (ply < kKillerPlies)
                for (int j = 0; j < 3; ++j)
                    if (gKillers[ply][j].from == m.From() && gKillers[ply][j].to == m.To()) {
                        s = 110 - 2 * j;
                        break;
                    }
        }
        pd.score[i] = s;
    }
    // 8: reduced-depth cut test.
    if (nodeType == 1 && !afterCapture && ply > 3 && SidePieces(side) >= 5 && probeFlag == 1 && depth >= 4 &&
        n >= 8 && beta > -1500 && (depth == 4 || EvaluateMaterial(b, side) >= beta)) {
        // The stable sort keeps generation order among equal scores.
        std::stable_sort(pd.order.begin(), pd.order.end(), [&](int x, int y) { return pd.score[x] > pd.score[y]; });
        for (int i = 0; i < 8; ++i) {
            const PackedMove m = pd.moves[pd.order[i]];
            MakeMoveHashed(b, m, side);
            const int v = -AlphaBeta(b, depth - 4, ext, -beta, -alpha, other, i == 0 ? -1 : 1, false, hasCapture);
            UnmakeMove(b, m, side);
            gPositionKey = savedKey;
            if (v >= beta) {
                if (!SearchStopped()) StoreTransposition(v, depth, alpha, beta, m.From(), m.To());
                return v;
            }
        }
    }
    // 9: killers two moves ahead.
    if (ply < 56)
        for (Killer& k : gKillers[ply + 4]) k = {0, 0, 0};
    // 10: the move loop.
    const int alphaOnEntry = alpha;
    int best = -32767, bestIdx = -1, taken = 0;
    std::vector<int>& takenOrder = pd.taken;
    takenOrder.clear();
    for (int idx; (idx = PickNext(pd)) >= 0;) {
        const PackedMove m = pd.moves[idx];
        ++taken;
        const int from = m.From(), to = m.To();
        const bool advancing = AdvancingMan(b, m, side);
        // 10.1: history pruning.
        if (nodeType != 0 && ply > 2 && taken >= depth + 2 && !advancing &&
            static_cast<uint64_t>(depth) * gCutoffCounts[from][to] < gFailCounts[from][to]) {
            takenOrder.push_back(idx);
            continue;
        }
        takenOrder.push_back(idx);
        // 10.2: late-move reduction.
        int childDepth = depth - 1;
        bool reduced = false;
        // Late moves are reduced one ply unless four times their fails is below their cutoffs,
        // that is, unless they cut often.
        if (nodeType != 0 && depth >= 3 && taken >= 3 && !(4 * gFailCounts[from][to] < gCutoffCounts[from][to]) &&
            !advancing) {
            --childDepth;
            reduced = true;
        }
        // 10.3: futility reduction.
        if (nodeType != 0 && !reduced && childDepth >= 3 && childDepth <= 31 && !hasCapture && ply > 2 &&
            alpha > -kWin && alpha < kWin && !m.Crowns()) {
            if (!materialKnown) {
                material = EvaluateMaterial(b, side);
                materialKnown = true;
            }
            if (material + kFutilityMargins[childDepth] < alpha) {
                --childDepth;
                reduced = true;
            }
        }
        // 10.4-10.7.
        MakeMoveHashed(b, m, side);
        int v;
        // The move took the opponent's last piece, so it is scored as a win at the next ply
        // without a search.
        if (SidePieces(other) == 0) {
            v = 10000 - (ply + 1);
        } else if (nodeType == 0) {
            // In a full-window node the first move gets the full window. Later moves get a null
            // window first and are searched again only when they beat alpha.
            if (taken == 1) {
                v = -AlphaBeta(b, childDepth, ext, -beta, -alpha, other, 0, false, hasCapture);
            } else {
                v = -AlphaBeta(b, childDepth, ext, -alpha - 1, -alpha, other, 1, false, hasCapture);
                if (v > alpha) v = -AlphaBeta(b, childDepth, ext, -beta, -alpha, other, 0, false, hasCapture);
            }
        } else {
            bool decided = false;
            // A shallow probe at depth-4 with a null window at alpha-32. If it shows the move
            // below alpha-32, without a decided loss, that score is accepted instead of a full
            // search.
            if (depth >= 4 && taken >= 2 && !hasCapture && !m.Crowns() && !reduced && !advancing && n >= 2) {
                const int s = -AlphaBeta(b, depth - 4, ext + 4, -(alpha - 31), -(alpha - 32), other, -nodeType, false,
                                         hasCapture);
                if (s < alpha - 32 && s > -kWin) {
                    v = s;
                    decided = true;
                }
            }
            if (!decided) {
                v = -AlphaBeta(b, childDepth, ext, -beta, -alpha, other, -nodeType, false, hasCapture);
                // A reduced move that beats alpha is searched again one ply deeper.
                if (reduced && v > alpha)
                    v = -AlphaBeta(b, childDepth + 1, ext, -beta, -alpha, other, -nodeType, false, hasCapture);
            }
        }
        UnmakeMove(b, m, side);
        gPositionKey = savedKey;
        if (v > best) {
            best = v;
            if (v > alpha) {
                alpha = v;
                bestIdx = idx;
            }
        }
        if (v >= beta) break;
        // After the first move, a nodeType of 1 becomes -1 for the remaining moves.
        if (nodeType == 1) nodeType = -1;
    }
    // On a stop nothing is stored or learnt, since the scores may be incomplete.
    if (BreakOff()) return 0;
    // 11: store and learn.
    int storeFrom = hashFrom, storeTo = hashTo;
    if (bestIdx >= 0) {
        storeFrom = pd.moves[bestIdx].From();
        storeTo = pd.moves[bestIdx].To();
    }
    // Learning happens only on quiet, non-crowning cutoffs. Every non-crowning move tried before
    // the best one gets a fail, and the best one gets a killer slot, history and a cutoff count.
    if (best >= beta && bestIdx >= 0 && !hasCapture && !pd.moves[bestIdx].Crowns()) {
        for (int idx : takenOrder) {
            if (idx == bestIdx) break;
            const PackedMove& m = pd.moves[idx];
            if (!m.Crowns()) ++gFailCounts[m.From()][m.To()];
        }
        UpdateKillers(ply, storeFrom, storeTo);
        AddHistory(ply, storeFrom, storeTo);
        ++gCutoffCounts[storeFrom][storeTo];
    }
    StoreTransposition(best, depth, alphaOnEntry, beta, storeFrom, storeTo);
    return best;
}

int SearchRoot(Board& b, int alpha, int beta, int depth, int side, bool firstIteration) {
    // This is cleared at the start of every iteration, so it always describes the current one.
    gBrokenOff = false;
    if (BreakOff()) return 0;
    ++gNodeCounter;
    const int other = side ^ 3;
    // The root database result is recorded for both sides. The other side's entry is the negation
    // of a win or loss and is unchanged for a draw or unknown.
    if (DatabaseCovers(TotalPieces())) {
        int r = ProbeEndgameDb(b, side);
        if (r != ResultWin && r != ResultLoss && r != ResultDraw && r != ResultUnknown) {
            ReportUnknownDatabaseValue();
            r = ResultUnknown;
        }
        gRootDbResult[side] = r;
        gRootDbResult[other] = (r == ResultWin || r == ResultLoss) ? -r : r;
    }
    const int n = static_cast<int>(gRootMoves.size());
    if (n == 0) return kNoMoveScore;
    // With exactly two root moves the children start with an extension of 16.
    const int childExt = n == 2 ? 16 : 0;
    const int childDepth = depth - 1;
    const bool afterCapture = gRootCaptures;
    const uint64_t savedKey = gPositionKey;
    gRootNodeCounts.assign(n, 0);
    char bestLine[kFullMoveTextSize + 8];
    MoveToHostText(bestLine, sizeof bestLine, gRootMoves[0]);
    int best = -32767, bestIdx = 0, storeAlpha = alpha, searched = 0;
    for (int i = 0; i < n; ++i) {
        const PackedMove m = gRootMoves[i];
        searched = i + 1;
        const uint32_t nodesBefore = gNodeCounter;
        MakeMoveHashed(b, m, side);
        // Above depth 12, progress is reported before each root move with the best score so far.
        if (depth > 12) {
            if (best > -32767) gLastReportedScore = best;
            char text[kFullMoveTextSize + 8], current[kFullMoveTextSize + 32];
            MoveToHostText(text, sizeof text, m);
            snprintf(current, sizeof current, "%2i/%2i  %s", i + 1, n, text);
            Report(gLastReportedScore, depth, Speed((NowMs() - gSearchStartMs) / 1000.0), bestLine, current);
        }
        int v;
        // The first move, and every move in the first iteration, gets the full window. A fail low
        // is searched again with the lower side opened to -10000, and a fail high with the upper
        // side opened to 10000.
        if (firstIteration || i == 0) {
            v = -AlphaBeta(b, childDepth, childExt, -beta, -alpha, other, 0, false, afterCapture);
            if (v <= alpha) {
                v = -AlphaBeta(b, childDepth, childExt, -beta, 10000, other, 0, false, afterCapture);
                // The stored bound then matches the widened window.
                storeAlpha = -10000;
            } else if (v >= beta) {
                v = -AlphaBeta(b, childDepth, childExt, -10000, -alpha, other, 0, false, afterCapture);
            }
        } else {
            // Later moves get a null window, then the window up to beta+50, and are opened to
            // 10000 only if they still reach beta.
            v = -AlphaBeta(b, childDepth, childExt, -alpha - 1, -alpha, other, 1, false, afterCapture);
            if (v > alpha) {
                v = -AlphaBeta(b, childDepth, childExt, -(beta + 50), -alpha, other, 0, false, afterCapture);
                if (v >= beta) v = -AlphaBeta(b, childDepth, childExt, -10000, -alpha, other, 0, false, afterCapture);
            }
        }
        UnmakeMove(b, m, side);
        gPositionKey = savedKey;
        if (v > best) {
            best = v;
            bestIdx = i;
            // In the first iteration alpha never rises, so every root move is searched with the
            // same full window.
            if (v > alpha && !firstIteration) alpha = v;
        }
        const uint32_t spent = gNodeCounter - nodesBefore;
        // Node counts are divided by 100, or by 1000 once the total passes 100 million. For
        // example, 250000 nodes give 2500.
        gRootNodeCounts[i] = gNodeCounter > 100000000u ? spent / 1000 : spent / 100;
        if (v >= beta) break;
    }
    gRootBestMove = gRootMoves[bestIdx];
    {
        char text[kFullMoveTextSize + 8], last[kFullMoveTextSize + 8], current[kFullMoveTextSize + 32];
        MoveToHostText(text, sizeof text, gRootBestMove);
        MoveToHostText(last, sizeof last, gRootMoves[searched - 1]);
        snprintf(current, sizeof current, "%2i/%2i  %s", searched, n, last);
        Report(best, depth, Speed((NowMs() - gSearchStartMs) / 1000.0), text, current);
    }
    // A stopped iteration is not stored.
    if (!SearchStopped()) StoreTransposition(best, depth, storeAlpha, beta, gRootBestMove.From(), gRootBestMove.To());
    // Reorder for the next iteration: most nodes first, then the best move in front.
    std::vector<std::pair<uint32_t, PackedMove>> sorted;
    sorted.reserve(n);
    for (int i = 0; i < n; ++i) sorted.push_back({gRootNodeCounts[i], gRootMoves[i]});
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    for (int i = 0; i < n; ++i) gRootMoves[i] = sorted[i].second;
    for (int i = 0; i < n; ++i)
        if (gRootMoves[i].From() == gRootBestMove.From() && gRootMoves[i].To() == gRootBestMove.To()) {
            std::swap(gRootMoves[0], gRootMoves[i]);
            break;
        }
    return best;
}

// Follows the table's moves from the start position for at most ten plies. The walk stops when an
// entry is missing or has no move, when its from-to pair matches no legal move, or when the text
// no longer fits.
void CollectPrincipalVariation(const Board& start, char* pv, size_t size, int side) {
    if (!pv || size == 0) return;
    pv[0] = 0;
    Board b = start;
    // The walk plays on a copy whose piece lists are built here, which is why the caller rebuilds
    // its own lists afterwards.
    BuildPieceLists(b);
    const int savedPly = gSearchPly;
    gSearchPly = 0;
    size_t used = 0;
    const TransEntry* e = FindEntry(PositionKey(b, side));
    MoveList moves;
    for (int walked = 0; e && e->from != kNoMoveCell && walked < 10; ++walked) {
        moves.clear();
        GenerateMoves(b, moves, side);
        const PackedMove* found = nullptr;
        for (const PackedMove& m : moves)
            if (m.From() == e->from && m.To() == e->to) {
                found = &m;
                break;
            }
        if (!found) break;
        char text[16];
        MoveToNumericText(text, sizeof text, *found);
        const int w = snprintf(pv + used, size - used, " %s", text);
        if (w < 0 || static_cast<size_t>(w) >= size - used) break;
        used += static_cast<size_t>(w);
        MakeMove(b, *found, side);
        side ^= 3;
        e = FindEntry(PositionKey(b, side));
    }
    gSearchPly = savedPly;
}

void SquareToXY(int cell, int& x, int& y) {
    static const int kStart[8] = {5, 10, 14, 19, 23, 28, 32, 37};
    x = y = 0;
    // Unplayable cells, including the gaps, give 0,0.
    if (!IsPlayable(cell)) return;
    // The last row start at or below the cell gives its row. For example, cell 19 is in row index
    // 3 and gives x = 1, y = 3, while cell 5 gives 0,0.
    for (int r = 7; r >= 0; --r)
        if (cell >= kStart[r]) {
            y = r;
            x = 2 * (cell - kStart[r]) + (r % 2);
            return;
        }
}

void FillHostMoveRecord(const PackedMove& m) {
    engine_common::RecordedMove rec;
    rec.jumps = m.Captures();
    rec.oldpiece = m.OldCode();
    rec.newpiece = m.NewCode();
    rec.fromCell = m.From();
    rec.toCell = m.To();
    // At most 12 captures are copied. The landing cells come from land[1] onward.
    for (int i = 0; i < rec.jumps && i < 12; ++i) {
        rec.capturedCell[i] = m.CapturedCell(i);
        rec.capturedCode[i] = m.CapturedCode(i);
        rec.landingCell[i] = m.land[i + 1];
    }
    // The whole record is zeroed first, so fields the writer does not set are 0.
    memset(&gMoveRecord, 0, sizeof gMoveRecord);
    engine_common::WriteMoveRecord(gMoveRecord, rec, [](int cell, int32_t xy[2]) {
        int x, y;
        SquareToXY(cell, x, y);
        xy[0] = x;
        xy[1] = y;
    });
}

// Sets up the same per-search state that IterativeDeepening sets before its first iteration, so
// that AlphaBeta can be called directly.
void PrepareNodeSearch(double budgetMs, int rootDepth) {
    gStop = StopSource{};
    gTimedOut = 0;
    gNodeCounter = 0;
    ClearOrderingTables();
    for (auto& ply : gKillers)
        for (Killer& k : ply) k = {0, 0, 0};
    for (int& r : gRootDbResult) r = ResultUnknown;
    gSearchBudgetMs = budgetMs;
    gSearchStartMs = NowMs();
    gRootIterationDepth = rootDepth;
    ResetDatabaseReports();
}

int LastCompletedDepth() { return gLastCompletedDepth; }
bool LastSearchWasStopped() { return gLastStopped; }

int IterativeDeepening(Board& b, int side, double budgetMs, char* info, size_t infoSize, StopSource stop) {
    gStop = stop;
    gTimedOut = 0;
    gHookCount = 0;
    gNodeCounter = 0;
    gLastCompletedDepth = 0;
    gLastStopped = false;
    ResetDatabaseReports();
    WriteInfo(info, infoSize, "Tradox engine v1.4");
    gSearchPly = 0;
    BuildPieceLists(b);
    gRootMoves.clear();
    // GenerateMoves reports whether the root moves are captures, and gRootCaptures keeps that for
    // SearchRoot.
    gRootCaptures = GenerateMoves(b, gRootMoves, side);
    if (gRootMoves.empty()) return kNoMoveScore;
    // Whatever happens next, the move played belongs to this position.
    gRootBestMove = gRootMoves[0];
    const PackedMove firstLegal = gRootMoves[0];
    char line[kInfoTextSize];
    char numeric[16];
    // A single legal move is played at once with no search, and reported with depth, score and
    // nodes all 0.
    if (gRootMoves.size() == 1) {
        char text[kFullMoveTextSize + 8];
        MoveToHostText(text, sizeof text, gRootBestMove);
        Report(0, 0, 0, text, nullptr);
        MoveToNumericText(numeric, sizeof numeric, gRootBestMove);
        snprintf(line, sizeof line, "[only move][depth %i][move %s][time %.2fs][eval %i][nodes %i]", 0, numeric, 0.0,
                 0, 0);
        WriteInfo(info, infoSize, line);
        PrintInfo(line);
        FillHostMoveRecord(gRootBestMove);
        gSearchPly = 0;
        // As in every exit below, the chosen move is played on b before returning.
        MakeMove(b, gRootBestMove, side);
        gSearchPly = 0;
        return 0;
    }
    // gSearchStamp cycles through 0 to 63, advancing once per search.
    gSearchStamp = (gSearchStamp + 1) % 64;
    ClearOrderingTables();
    for (auto& ply : gKillers)
        for (Killer& k : ply) k = {0, 0, 0};
    for (int& r : gRootDbResult) r = ResultUnknown;
    gSearchBudgetMs = budgetMs;
    gPositionKey = PositionKey(b, side);
    gRootIterationDepth = 3;
    gSearchPly = 0;
    gSearchStartMs = NowMs();
    // The first iteration is depth 3 with the full window. The iterations after it go 5, 7, 9 and
    // so on, with an aspiration window of ±40 around the last score.
    int h = SearchRoot(b, -10000, 10000, 3, side, true);
    int low = std::max(h - 40, -10000), high = std::min(h + 40, 10000);
    int lastScore = h, lastDepth = 3;
    double lastElapsed = (NowMs() - gSearchStartMs) / 1000.0;
    bool stopped = false;
    if (gBrokenOff) {
        // Broken off before an iteration completed: the position's first
        // legal move, with no depth and no score to show.
        stopped = true;
        gRootBestMove = firstLegal;
        lastScore = 0;
        lastDepth = 0;
    } else if (SearchStopped()) {
        // Stopped right after the iteration completed: its move stands.
        stopped = true;
    }
    MoveToNumericText(numeric, sizeof numeric, gRootBestMove);
    int depth = 5;
    for (; depth < 60 && !stopped; depth += 2) {
        // If this iteration is broken off, the move of the last completed iteration is restored.
        const PackedMove kept = gRootBestMove;
        double elapsed = 0;
        for (;;) {
            gPositionKey = PositionKey(b, side);
            gRootIterationDepth = depth;
            gSearchPly = 0;
            h = SearchRoot(b, low, high, depth, side, false);
            elapsed = (NowMs() - gSearchStartMs) / 1000.0;
            if (gBrokenOff) {
                stopped = true;
                break;
            }
            // A fail outside the window widens only the failing side, to 160 from the score. For
            // example, h = 30 with low = 50 makes low -130. A bound already at ±10000 is accepted.
            if (h <= low && low > -10000) low = std::max(h - 160, -10000);
            else if (h >= high && high < 10000) high = std::min(h + 160, 10000);
            else break;
            // Only a bound: searched again with a wider window, unless a
            // stop has come meanwhile.
            if (SearchStopped()) {
                stopped = true;
                break;
            }
        }
        if (stopped) {
            gRootBestMove = kept;
            break;
        }
        low = std::max(h - 40, -10000);
        high = std::min(h + 40, 10000);
        lastScore = h;
        lastDepth = depth;
        lastElapsed = elapsed;
        // The move the table holds for the root, else the best root move.
        const PackedMove* shown = &gRootBestMove;
        // The info line shows the table's root move when it matches a root move, and otherwise the
        // best root move.
        if (const TransEntry* e = FindEntry(PositionKey(b, side)))
            for (const PackedMove& m : gRootMoves)
                if (m.From() == e->from && m.To() == e->to) {
                    shown = &m;
                    break;
                }
        MoveToNumericText(numeric, sizeof numeric, *shown);
        if (gNodeCounter >= 1048576u)
            snprintf(line, sizeof line, "[thinking][depth %i][move %s][time %.2fs][eval %i][nodes %.1fM]", depth,
                     numeric, elapsed, h, gNodeCounter / 1048576.0);
        else
            snprintf(line, sizeof line, "[thinking][depth %i][move %s][time %.2fs][eval %i][nodes %i]", depth, numeric,
                     elapsed, h, static_cast<int>(gNodeCounter));
        WriteInfo(info, infoSize, line);
        PrintInfo(line);
        // A stop that came right after the iteration completed: its move stands.
        if (SearchStopped()) {
            stopped = true;
            break;
        }
        // Past depth 5, deepening stops once 70% of the budget is used, or once a win within the
        // iteration depth is found. For example, 0.75 s of a 1000 ms budget at depth 7 stops it.
        if ((elapsed * 1000.0 > 0.7 * gSearchBudgetMs && gRootIterationDepth > 5) ||
            (h >= 9999 - gRootIterationDepth && gRootIterationDepth > 5))
            break;
        // Killer counts are reset between iterations, but the moves are kept.
        for (auto& ply : gKillers)
            for (Killer& k : ply) k.count = 0;
    }
    gLastStopped = stopped;
    if (!stopped) {
        char pv[128];
        CollectPrincipalVariation(b, pv, sizeof pv, side);
        BuildPieceLists(b);  // the walk used the lists for its own copy
        if (gNodeCounter >= 1048576u)
            snprintf(line, sizeof line, "[done][depth %i][move %s][time %.2fs][eval %i][nodes %.1fM][pv %s]", lastDepth,
                     numeric, lastElapsed, lastScore, gNodeCounter / 1048576.0, pv);
        else
            snprintf(line, sizeof line, "[done][depth %i][move %s][time %.2fs][eval %i][nodes %i][pv %s]", lastDepth,
                     numeric, lastElapsed, lastScore, static_cast<int>(gNodeCounter), pv);
        WriteInfo(info, infoSize, line);
        PrintInfo(line);
        gLastCompletedDepth = lastDepth;
        FillHostMoveRecord(gRootBestMove);
        gSearchPly = 0;
        MakeMove(b, gRootBestMove, side);
        gSearchPly = 0;
        // gStop is reset so that no later SearchStopped call reads this search's flags.
        gStop = StopSource{};
        return lastScore;
    }
    // Stopped: the move and score of the last completed iteration.
    const double elapsed = (NowMs() - gSearchStartMs) / 1000.0;
    MoveToNumericText(numeric, sizeof numeric, gRootBestMove);
    // This is 0 when not even the first iteration completed, since lastDepth was set to 0 in that
    // case.
    const int shownDepth = lastDepth;
    if (gNodeCounter >= 1048576u)
        snprintf(line, sizeof line, "[done][depth %i][move %s][time %.2fs][eval %i][nodes %.1fM]", shownDepth, numeric,
                 elapsed, lastScore, gNodeCounter / 1048576.0);
    else
        snprintf(line, sizeof line, "[done][depth %i][move %s][time %.2fs][eval %i][nodes %i]", shownDepth, numeric,
                 elapsed, lastScore, static_cast<int>(gNodeCounter));
    WriteInfo(info, infoSize, line);
    PrintInfo(line);
    gLastCompletedDepth = shownDepth;
    FillHostMoveRecord(gRootBestMove);
    gSearchPly = 0;
    MakeMove(b, gRootBestMove, side);
    gSearchPly = 0;
    char text[kFullMoveTextSize + 8];
    MoveToHostText(text, sizeof text, gRootBestMove);
    Report(lastScore, shownDepth, Speed(elapsed), text, nullptr);
    gStop = StopSource{};
    return lastScore;
}

}  // namespace tradox
