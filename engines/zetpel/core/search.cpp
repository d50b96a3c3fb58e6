// Root and node search, transposition table and history.
#include "search.h"

#include <string.h>

#include <new>

#include "evaluate.h"
#include "platform.h"

namespace zetpel {

// Read with relaxed loads in StopWanted; once true, the next Node call sets abortFlag and the
// whole search unwinds.
std::atomic<bool> stopFlag{false};
// While set, Node skips its clock check, Root skips its stop between iterations on time or
// decisive score, and analysisHandOver is asked whether to stop.
std::atomic<bool> analysingFlag{false};
engine_common::AnalysisHandOver analysisHandOver;
// Once set, every Node returns its own window bound without searching. Every caller tests it right
// after the child returns and discards that value. Root clears it at the start.
bool abortFlag = false;
// Incremented only in LeafScore, so it counts evaluated leaves. It sets the spacing of clock
// checks and the speed passed to the callback.
uint64_t nodeCounter = 0;
// Root runs DepthLimit from 1 while it is below this, so with 64 the last iteration is depth 63.
int32_t maximumDepth = 64;
SearchInfoCallback searchCallback = nullptr;
char bestLineText[kBestLineSize];
// Indexed by (from & 127) * 128 + (to & 127). Cleared at each Root call, raised by AddHistory and
// capped at 100000000.
int32_t history[128 * 128];
TableCounters tableCounters;
// A node uses the table only when its remaining depth exceeds this. Root resets it to -1 and
// raises it after iterations with many refused stores.
int32_t minimumStoreDepth = -1;

namespace {

// ---- Transposition table ------------------------------------------------------------

TableSlot* slots = nullptr;      // two per bucket
// Each bucket b owns slots 2*b and 2*b+1, filled in order up to 2. Nothing is ever evicted:
// further stores are refused until ClearTable.
uint8_t* slotCount = nullptr;    // per bucket
// Buckets are a power of two, so this is their count minus 1 and Bucket() is a plain AND with the
// key.
uint32_t bucketMask = 0;

// A static object whose destructor frees the table when static objects are destroyed.
struct TableOwner {
    ~TableOwner() { FreeTranspositionTable(); }
} tableOwner;

// Empties every bucket by zeroing only the counts; old slot contents stay but are unreachable,
// because a probe scans only below the count.
void ClearTable() {
    if (slotCount) memset(slotCount, 0, static_cast<size_t>(bucketMask) + 1);
    tableCounters = TableCounters{};
}

inline uint32_t Bucket() { return positionKey & bucketMask; }

// Compares all four piece bitboards, so two boards sharing a bucket can never be confused. The
// side to move is checked apart through flags bit 0.
inline bool SameBoard(const TableSlot& s) {
    return s.whiteMen == menBits[kWhite] && s.blackMen == menBits[kBlack] && s.whiteKings == kingBits[kWhite] &&
           s.blackKings == kingBits[kBlack];
}

bool ProbeTable(TableSlot** slot, int* alpha, int* beta, int depth, int side) {
    *slot = nullptr;
    if (!slots) return false;
    const uint32_t b = Bucket();
    for (int i = slotCount[b] - 1; i >= 0; --i) {
        TableSlot& s = slots[2 * b + i];
        if (!SameBoard(s) || (s.flags & 1) != side) continue;
        *slot = &s;
        bool cut = false;
        // A shallower entry is handed back but its score is not used.
        if (s.depth >= depth) {
            if (s.flags & 4) {
                if (s.score < *beta) *beta = s.score;
                if (*alpha >= s.score) {
                    *alpha = s.score;
                    cut = true;
                }
            } else if (s.flags & 2) {
                if (s.score > *alpha) *alpha = s.score;
                if (s.score >= *beta) cut = true;
            } else {
                *alpha = s.score;
                cut = true;
            }
        }
        if (cut) {
            ++tableCounters.cuts;
            return true;
        }
        ++tableCounters.probes;
        return false;
    }
    ++tableCounters.probes;
    return false;
}

// A slot found by the probe is overwritten in place (score and flags). Otherwise the slot is
// appended while the bucket has room, and counted as refused once both slots are taken.
void Store(TableSlot* found, int score, int depth, uint8_t flags) {
    if (!slots) return;
    if (found) {
        found->score = score;
        found->flags = flags;
        return;
    }
    const uint32_t b = Bucket();
    if (slotCount[b] < 2) {
        TableSlot& s = slots[2 * b + slotCount[b]++];
        s = TableSlot{menBits[kWhite], menBits[kBlack], kingBits[kWhite], kingBits[kBlack], score, depth, flags};
        ++tableCounters.stores;
    } else {
        ++tableCounters.refused;
    }
}

// ---- Search state -----------------------------------------------------------------------

struct LineMove {
    int32_t from, to;
};
// Lines by ply: row ply holds the best line found from that ply, in columns ply up to lineEnd[ply]
// - 1.
LineMove lines[kMaxPly + 2][kMaxPly + 2];
int32_t lineEnd[kMaxPly + 2];
// A copy of lines[2] taken whenever the root best changes. Only entries from index 2 on are used,
// both by Report and by the move ordering of the next iteration.
LineMove rootLine[kMaxPly + 2];
int32_t rootLineEnd = 0;
// True while an iteration walks down the previous best line. The first node where the line's move
// is not generated clears it for the rest of that iteration.
bool followFlag = false;
int32_t orderScore[kMoveStackSize];
// The leaf count at which Node next reads the clock: Root starts it at 1000000 and each check
// moves it 50000 further.
uint64_t nextCheck = 0;
uint32_t startTick = 0;
// In milliseconds. Root stops between iterations once this is passed; Node aborts mid-iteration
// only 2000 ms later.
int32_t budget = 0;

// Unsigned subtraction, so a wrap of the tick counter still gives the right difference modulo
// 2^32.
inline uint32_t Elapsed() { return plat::GetTickCount() - startTick; }

// The sum is formed in 64 bits before the cap, so adding to a value near the cap cannot overflow
// int32.
inline void AddHistory(const ZetpelMoveRecord& m, int64_t amount) {
    int32_t& h = history[(m.from & 127) * 128 + (m.to & 127)];
    const int64_t v = static_cast<int64_t>(h) + amount;
    h = v > 100000000 ? 100000000 : static_cast<int32_t>(v);  // stays below the line-move score
}

// The host's stop, and for an analysis a board change waiting for it.
inline bool StopWanted() {
    return stopFlag.load(std::memory_order_relaxed) ||
           (analysingFlag.load(std::memory_order_relaxed) && analysisHandOver.StopWanted());
}

// A side with no piece entries, or no men and kings, has lost. The ply term makes a nearer loss
// worse: White empty at ply 5 gives -999995.
inline int LeafScore(int side, int ply) {
    ++nodeCounter;
    if (entryCount[side] <= 1 || menCount[side] + kingCount[side] == 0)
        return side == kWhite ? ply - 1000000 : 1000000 - ply;
    return Evaluate(side);
}

// Minimax from White's view rather than negamax: White nodes raise alpha, Black nodes lower beta.
// A cut returns the child's value as it is, and a full pass returns the moved bound.
template <int C>
int Node(int ply, int alpha, int beta) {
    constexpr bool kWhiteNode = C == kWhite;
    // 1. Time and stop checks.
    if (abortFlag) return kWhiteNode ? alpha : beta;
    if (StopWanted()) {
        abortFlag = true;
        return kWhiteNode ? alpha : beta;
    }
    // The clock is read only every 50000 leaves and never in analysis.
    if (nodeCounter > nextCheck) {
        if (!analysingFlag.load(std::memory_order_relaxed) &&
            static_cast<int64_t>(Elapsed()) > static_cast<int64_t>(budget) + 2000) {
            abortFlag = true;
            return kWhiteNode ? alpha : beta;
        }
        nextCheck = nodeCounter + 50000;
    }
    // 2.
    lineEnd[ply] = ply;
    // Kept to tell at the end whether the bound moved, which decides between an exact entry and a
    // bound entry.
    const int alpha0 = alpha, beta0 = beta;
    // 3. Table.
    TableSlot* slot = nullptr;
    // No table at ply 3 or less (ply 2 holds the replies to the root moves). With
    // minimumStoreDepth -1, remaining depth 0 still qualifies and the negative depths of the
    // capture phase do not.
    const bool useTable = ply > 3 && DepthLimit - ply > minimumStoreDepth;
    if (useTable && ProbeTable(&slot, &alpha, &beta, DepthLimit - ply, C)) return alpha;
    // 4. Moves. The fixed stacks end the line as a leaf.
    if (ply >= kMaxPly - 1) return LeafScore(C, ply);
    moveStackFull = false;
    // Full-width moves up to DepthLimit, then CaptureDriver. When GenerateMoves finds no move and
    // the stack is not full, the side to move has lost.
    if (ply <= DepthLimit) {
        if (!GenerateMoves<C>(ply, false)) {
            if (moveStackFull) return LeafScore(C, ply);
            return kWhiteNode ? ply - 1000000 : 1000000 - ply;
        }
    } else if (!CaptureDriver<C>(ply)) {
        return LeafScore(C, ply);
    }
    // A stack that filled during generation leaves an incomplete list, so the node is scored as a
    // leaf.
    if (moveStackFull) return LeafScore(C, ply);
    const int first = plyBound[ply], end = plyBound[ply + 1];
    // 5. Ordering.
    bool following = false;
    // Moves are ranked by history. The move of the previous best line at this ply gets 100000000,
    // once per node.
    for (int i = first; i < end; ++i) {
        const ZetpelMoveRecord& m = moveStack[i];
        orderScore[i] = history[(m.from & 127) * 128 + (m.to & 127)];
        if (followFlag && rootLineEnd > ply && m.from == rootLine[ply].from && m.to == rootLine[ply].to && !following) {
            orderScore[i] = 100000000;
            following = true;
        }
    }
    if (!following) followFlag = false;
    // 6. Moves in order.
    int bestMove = -1;
    // Selection by repeated maximum: each pass takes the highest score, with ties going to the
    // lower index, and marks it -kInfinity.
    for (int n = first; n < end; ++n) {
        int pick = first;
        for (int i = first + 1; i < end; ++i)
            if (orderScore[i] > orderScore[pick]) pick = i;
        orderScore[pick] = -kInfinity;
        const ZetpelMoveRecord& m = moveStack[pick];
        MakeSearchMove<C>(pick);
        int v;
        // Captures and promotions may shorten the child's depth. Example: ply 4, DepthLimit 12, t
        // 3 searches the child with limit 7. The limit is restored before the next sibling.
        const int t = (Captures(m) || m.promotion) ? TableDepth[CurrentMaterial()] : -1;
        if (t >= 0 && DepthLimit > ply + t) {
            const int saved = DepthLimit;
            DepthLimit = ply + t;
            v = Node<1 - C>(ply + 1, alpha, beta);
            DepthLimit = saved;
        } else {
            v = Node<1 - C>(ply + 1, alpha, beta);
        }
        UnmakeSearchMove<C>(pick);
        // Tested after the unmake, so the board is restored before the search unwinds.
        if (abortFlag) return kWhiteNode ? alpha : beta;
        const bool improves = kWhiteNode ? v > alpha : v < beta;
        if (!improves) continue;
        const bool cut = kWhiteNode ? v >= beta : v <= alpha;
        if (cut) {
            // The cutting move earns remaining depth + 1 in history. Its score is stored as a
            // lower bound (3) at White nodes and an upper bound (4) at Black ones.
            AddHistory(m, DepthLimit - ply + 1);
            if (useTable) Store(slot, v, DepthLimit - ply, kWhiteNode ? 3 : 4);
            return v;
        }
        (kWhiteNode ? alpha : beta) = v;
        bestMove = pick;
        lines[ply][ply] = {m.from, m.to};
        // The line grows by at least this node's move, even when the child left an empty line.
        const int childEnd = lineEnd[ply + 1] > ply + 1 ? lineEnd[ply + 1] : ply + 1;
        for (int j = ply + 1; j < childEnd && j < kMaxPly + 2; ++j) lines[ply][j] = lines[ply + 1][j];
        lineEnd[ply] = childEnd;
    }
    // 7.
    if (bestMove >= 0) AddHistory(moveStack[bestMove], 2 * static_cast<int64_t>(DepthLimit - ply) + 2);
    // 8.
    if (kWhiteNode) {
        // Flags 5 and 2 mark a bound that never moved (a fail low for White, a fail high for
        // Black); flags 1 and 0 mark exact scores.
        if (useTable) Store(slot, alpha, DepthLimit - ply, alpha == alpha0 ? 5 : 1);
        return alpha;
    }
    if (useTable) Store(slot, beta, DepthLimit - ply, beta == beta0 ? 2 : 0);
    return beta;
}

// A piece that would not fit with its terminator is dropped whole. memcpy copies the NUL, so the
// text always stays terminated.
void AppendText(size_t* used, const char* text) {
    const size_t n = strlen(text);
    if (*used + n + 1 > sizeof bestLineText) return;
    memcpy(bestLineText + *used, text, n + 1);
    *used += n;
}

// The best move is moveStack[0], which Root keeps in front, followed by square pairs of rootLine
// from index 2. The score goes out negated for Black, and the speed is leaves per millisecond,
// clipped to int range.
void Report(int best, int side) {
    char text[kMoveTextSize];
    MoveToText(&moveStack[0], text);
    size_t used = 0;
    bestLineText[0] = '\0';
    AppendText(&used, text);
    AppendText(&used, " ");
    for (int j = 2; j < rootLineEnd; ++j) {
        char from[3], to[3];
        SquareName(rootLine[j].from, from);
        SquareName(rootLine[j].to, to);
        AppendText(&used, from);
        AppendText(&used, to);
        AppendText(&used, " ");
    }
    if (!searchCallback) return;
    const uint32_t ms = Elapsed();
    const uint64_t speed = ms ? nodeCounter / ms : 0;
    searchCallback(side == kWhite ? best : -best, DepthLimit, speed > 2147483647u ? 2147483647 : static_cast<int>(speed),
                   bestLineText, nullptr);
}

template <int C>
int Root(int budgetMs) {
    constexpr bool kWhiteRoot = C == kWhite;
    constexpr int O = 1 - C;
    // A negative budget counts as 0.
    budget = budgetMs < 0 ? 0 : budgetMs;
    abortFlag = false;
    nextCheck = 1000000;
    memset(history, 0, sizeof history);
    startTick = plat::GetTickCount();
    nodeCounter = 1;
    followFlag = false;
    rootLineEnd = 0;
    const int count = plyBound[2];
    // With fewer than two root moves no search is run and a loss score is returned.
    if (count < 2) return kWhiteRoot ? -1000000 : 1000000;
    EnsureTranspositionTable();
    ClearTable();
    minimumStoreDepth = -1;
    // The first window is centred on the static evaluation: center 100 searches 70..130, and a
    // result of 60 is searched again over -kInfinity..60.
    int center = Evaluate(C);
    int best = kWhiteRoot ? -kInfinity : kInfinity;
    for (DepthLimit = 1; DepthLimit < maximumDepth; ++DepthLimit) {
        best = kWhiteRoot ? -kInfinity : kInfinity;
        for (int i = 0; i < count; ++i) {
            MakeSearchMove<C>(i);
            int v;
            bool researched = false;
            if (i == 0) {
                if (DepthLimit > 1) followFlag = true;
                const int lo = center - 30, hi = center + 30;
                v = Node<O>(2, lo, hi);
                if (!abortFlag && v <= lo) v = Node<O>(2, -kInfinity, v);
                else if (!abortFlag && v >= hi) v = Node<O>(2, v, kInfinity);
            } else if (kWhiteRoot) {
                // Null window just above best, kept below kInfinity so best + 1 cannot overflow. A
                // result at or above best + 1 beats best and is searched again with an open top.
                const int b1 = best < kInfinity ? best + 1 : best;
                v = Node<O>(2, best, b1);
                if (!abortFlag && v >= b1) {
                    researched = true;
                    v = Node<O>(2, v, kInfinity);
                }
            } else {
                const int b1 = best > -kInfinity ? best - 1 : best;
                v = Node<O>(2, b1, best);
                if (!abortFlag && v <= b1) {
                    researched = true;
                    v = Node<O>(2, -kInfinity, v);
                }
            }
            UnmakeSearchMove<C>(i);
            if (abortFlag) {
                // A move that already beat the best in its null-window test
                // is played.
                if (researched) moveStack[0] = moveStack[i];
                return best;
            }
            // The new best is rotated to the front with the others keeping their order, so the
            // next iteration searches it first inside the aspiration window.
            if (kWhiteRoot ? v > best : v < best) {
                best = v;
                const ZetpelMoveRecord m = moveStack[i];
                for (int j = i; j > 0; --j) moveStack[j] = moveStack[j - 1];
                moveStack[0] = m;
                rootLineEnd = lineEnd[2] > 2 ? lineEnd[2] : 2;
                for (int j = 2; j < rootLineEnd && j < kMaxPly + 2; ++j) rootLine[j] = lines[2][j];
                Report(best, C);
            }
        }
        // The iteration's best move gets 2 * DepthLimit added to its history.
        AddHistory(moveStack[0], 2 * static_cast<int64_t>(DepthLimit));
        // Any refused store empties the table for the next iteration. More than 2000 refusals
        // raise the store depth by one, and more than 50000 for White or 40000 for Black raise it
        // by one more.
        if (tableCounters.refused > 0) {
            if (tableCounters.refused > 2000) ++minimumStoreDepth;
            if (tableCounters.refused > (kWhiteRoot ? 50000u : 40000u)) ++minimumStoreDepth;
            ClearTable();
        }
        if (!analysingFlag.load(std::memory_order_relaxed)) {
            // Outside analysis, the search ends on time or on a score beyond ±10000.
            if (static_cast<int64_t>(Elapsed()) > budget || best > 10000 || best < -10000) return best;
        }
        if (StopWanted()) return best;
        // The next aspiration window is centred on this iteration's score.
        center = best;
    }
    return best;
}

}  // namespace

bool EnsureTranspositionTable() {
    if (slots) return true;
    // Halves the bucket count until both arrays can be had, giving up below 1024. On failure slots
    // stays null, and Probe and Store then do nothing.
    for (uint32_t buckets = 1u << kBucketBits; buckets >= 1024; buckets /= 2) {
        TableSlot* s = new (std::nothrow) TableSlot[2 * static_cast<size_t>(buckets)];
        uint8_t* c = new (std::nothrow) uint8_t[buckets];
        if (s && c) {
            slots = s;
            slotCount = c;
            bucketMask = buckets - 1;
            memset(slotCount, 0, buckets);
            return true;
        }
        delete[] s;
        delete[] c;
    }
    return false;
}

// Resets everything so a later EnsureTranspositionTable allocates again.
void FreeTranspositionTable() {
    delete[] slots;
    delete[] slotCount;
    slots = nullptr;
    slotCount = nullptr;
    bucketMask = 0;
}

int SearchRootWhite(int budgetMs) { return Root<kWhite>(budgetMs); }
int SearchRootBlack(int budgetMs) { return Root<kBlack>(budgetMs); }
int SearchWhite(int ply, int alpha, int beta) { return Node<kWhite>(ply, alpha, beta); }
int SearchBlack(int ply, int alpha, int beta) { return Node<kBlack>(ply, alpha, beta); }

}  // namespace zetpel
