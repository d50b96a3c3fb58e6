/*
 * Sizes the transposition table and runs the search over it. Run puts the root moves in the spare
 * list past the last ply, deepens one ply at a time and searches every root move over the full
 * window, moving each new best to the front so it leads the next iteration. AlphaBeta probes the
 * table by the full key, lets the entry's kind choose between captures and quiet moves, tries the
 * remembered best index first and stores the index of each move that raises alpha. BeginSearch
 * must come before direct AlphaBeta calls, since it resets the node count, clock and search
 * number.
 */
#include "search.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>

#include "evaluate.h"
#include "platform.h"
#include "table_allocation.h"

namespace quintarr {

// ---- Table -----------------------------------------------------------------------

uint64_t TransTable::failAbove = 0;

// Example: 1 MiB is 1048576 bytes, and n doubles while 16·2n still fits, ending at 65536 entries;
// 511 MiB ends at 2^24 entries, which is 256 MiB.
uint64_t TransTable::EntriesFor(int64_t megabytes) {
    const int64_t mb = std::clamp<int64_t>(megabytes, 1, 511);
    const uint64_t limit = static_cast<uint64_t>(mb) << 20;
    uint64_t n = 1;
    while (16 * (n * 2) <= limit) n *= 2;
    return n;
}

namespace {

// Zeroed memory, failing above failAbove entries when the tests ask so.
void* TableMemory(size_t bytes) {
    // With failAbove zero there is no limit; otherwise a request above failAbove entries' worth of
    // bytes fails as a real shortage would, and the halving allocator tries a smaller size.
    if (TransTable::failAbove && bytes > TransTable::failAbove * sizeof(TransEntry)) return nullptr;
    return engine_common::ZeroedBlock(bytes);
}

}  // namespace

bool TransTable::Allocate(int megabytes) {
    Free();
    const engine_common::TableBlock block =
        engine_common::AllocateHalving(EntriesFor(megabytes), 1024, sizeof(TransEntry), 0, 0, TableMemory);
    if (!block.memory) return false;
    entries_ = static_cast<TransEntry*>(block.memory);
    count_ = block.entries;
    return true;
}

void TransTable::Free() {
    free(entries_);
    entries_ = nullptr;
    count_ = 0;
}

// Example: 4600 found at ply 3 is stored as 4603 and read back at ply 5 as 4598, so the distance
// from the node survives a transposition; other scores pass unchanged.
int ScoreToTable(int score, int ply) {
    if (score > kMateBound) return score + ply;
    if (score < -kMateBound) return score - ply;
    return score;
}

int ScoreFromTable(int score, int ply) {
    if (score > kMateBound) return score - ply;
    if (score < -kMateBound) return score + ply;
    return score;
}

// ---- Node search -------------------------------------------------------------------

int Search::StaticValue(const Position& p, int side) const {
    if (!p.white) return side == kWhite ? -kWinScore : kWinScore;
    return Evaluate(p, side);
}

void Search::Store(const Position& p, int score, int depth, int bound, int ply, int bestIndex, int kind) {
    if (depth <= 0 || !table_.Present()) return;
    TransEntry& e = table_.Slot(p.key);
    if (bound == kLowerBound) {
        // The table keeps a best move as a byte.
        if (bestIndex > 255) return;
        // Within the same search a deeper entry in the slot is kept, whichever position it holds;
        // entries of earlier searches are always overwritten.
        if (e.searchNumber == searchNumber_ && e.depth > depth) return;
        e.best = static_cast<uint8_t>(bestIndex);
    } else {
        // An upper bound never replaces a lower bound of this search, so a stored best index
        // survives later fail-lows; best is left as it was and is read only for lower bounds.
        if (e.searchNumber == searchNumber_ && (e.bound == kLowerBound || e.depth > depth)) return;
    }
    e.keyLow = static_cast<uint32_t>(p.key);
    e.keyHigh = static_cast<uint32_t>(p.key >> 32);
    e.score = static_cast<int16_t>(ScoreToTable(score, ply));
    e.searchNumber = searchNumber_;
    e.depth = static_cast<uint8_t>(std::min(depth, 255));
    e.bound = static_cast<uint8_t>(bound);
    e.kind = static_cast<uint8_t>(kind);
}

void Search::BeginSearch(int side) {
    nodes_ = 0;
    threshold_ = 50000;
    timeUp_ = false;
    startTick_ = plat::GetTickCount();
    searchingSide_ = side;
    ++searchNumber_;
}

int Search::AlphaBeta(const Position& p, int side, int depth, int alpha, int beta, int ply) {
    if (ply >= kMaxPly) return StaticValue(p, side);

    // The clock is read every 50000 nodes; the unsigned 32-bit difference stays right across a
    // tick-counter wrap. The 0 returned on time-out is discarded by every caller through
    // Stopped().
    if (nodes_ > threshold_) {
        threshold_ = nodes_ + 50000;
        if (!analysing_ && static_cast<int64_t>(static_cast<uint32_t>(plat::GetTickCount() - startTick_)) >= budgetMs_) {
            timeUp_ = true;
            return 0;
        }
    }

    const int alphaOnEntry = alpha;
    bool hashMove = false;
    int hashIndex = 0;
    int kind = 0;
    if (table_.Present()) {
        const TransEntry& e = table_.Slot(p.key);
        if (e.keyLow == static_cast<uint32_t>(p.key) && e.keyHigh == static_cast<uint32_t>(p.key >> 32)) {
            if (e.depth >= depth) {
                const int s = ScoreFromTable(e.score, ply);
                // Fail-hard: a deep enough lower bound raises alpha or cuts at beta, while an
                // upper bound cuts only when it is at or below alpha.
                if (e.bound == kLowerBound) {
                    alpha = std::max(alpha, s);
                    if (alpha >= beta) return beta;
                } else if (s <= alpha) {
                    return alpha;
                }
            }
            hashMove = e.bound == kLowerBound;
            hashIndex = e.best;
            kind = e.kind;
        }
    }

    MoveList& list = lists_[static_cast<std::size_t>(ply)];
    int n = 0;
    if (kind == kCaptureNode) {
        n = GenerateCaptures(p, side, list);
        // A capture node always has captures; an entry that says otherwise
        // is not this position's.
        if (n == 0) kind = 0;
    }
    if (kind == 0) {
        n = GenerateCaptures(p, side, list);
        kind = n > 0 ? kCaptureNode : kQuietNode;
    }
    // Only quiet nodes stop at depth 0, so captures go on below the nominal depth until none
    // remain or ply reaches kMaxPly.
    if (kind == kQuietNode) {
        if (depth <= 0) return StaticValue(p, side);
        n = GenerateQuietMoves(p, side, list);
    }
    // A remembered index beyond this list is not used.
    if (hashIndex >= n) hashMove = false;

    const int other = side ^ 3;
    if (hashMove) {
        const Position child = list[hashIndex].pos;
        const int score = -AlphaBeta(child, other, depth - 1, -beta, -alpha, ply + 1);
        if (Stopped()) return 0;
        if (score > alpha) {
            alpha = score;
            Store(p, score, depth, kLowerBound, ply, hashIndex, kind);
            if (score >= beta) return beta;
        }
    }

    // Having no move is a loss; adding ply scores a nearer loss lower, so the winning side prefers
    // the faster win.
    if (n == 0) return ply - kWinScore;

    if (n == 1) {
        if (!hashMove) {
            const Position child = list[0].pos;
            const int score = -AlphaBeta(child, other, depth - 1, -beta, -alpha, ply + 1);
            if (Stopped()) return 0;
            nodes_ += 1;
            if (score > alpha) {
                alpha = score;
                Store(p, score, depth, kLowerBound, ply, 0, kind);
                if (score >= beta) return beta;
            }
        }
    } else {
        for (int k = 0; k < n; ++k) {
            if (hashMove && k == hashIndex) continue;
            const Position child = list[k].pos;
            const int score = -AlphaBeta(child, other, depth - 1, -beta, -alpha, ply + 1);
            if (Stopped()) return 0;
            nodes_ += 1;
            if (score > alpha) {
                alpha = score;
                Store(p, score, depth, kLowerBound, ply, k, kind);
                if (score >= beta) return beta;
            }
        }
    }

    // An improved alpha was already stored as a lower bound when it was found; only a node that
    // failed low stores an upper bound.
    if (alpha > alphaOnEntry) return alpha;
    Store(p, alpha, depth, kUpperBound, ply, 0, kind);
    return alpha;
}

// ---- Root ---------------------------------------------------------------------------

void Search::ReportProgress(const Move& best, bool isCapture, int depth, int score) {
    if (!callback_) return;
    char text[10];
    snprintf(text, sizeof text, isCapture ? "%s:%s" : "%s%s", kTables.squareNames[best.path.from],
             kTables.squareNames[best.path.to]);
    const uint32_t elapsed = plat::GetTickCount() - startTick_;
    const int speed = elapsed > 1000 ? static_cast<int>(nodes_ / elapsed) : 0;
    callback_(score, depth, speed, text, nullptr);
}

SearchResult Search::Run(const SearchRequest& request) {
    SearchResult result;
    analysing_ = request.analysing;
    BeginSearch(request.side);
    const int64_t remaining = request.remainingMs;
    // Example: 300000 ms left with no increment gives min(15000, 100000) = 15000 ms; the third of
    // the remaining time caps a large increment.
    budgetMs_ = std::min(remaining / 20 + request.incrementMs, remaining / 3);
    completedDepth_ = 0;
    lastScore_ = 0;

    MoveList& root = lists_[kMaxPly + 1];
    const int n = GenerateLegalMoves(request.position, request.side, root, &result.isCapture);
    if (n == 0) return result;

    if (n > 1) {
        int previousBest = 0;
        for (int depth = 1; depth <= std::min(maxDepth_, static_cast<int>(kMaxDepth)); ++depth) {
            int best = -kWinScore;
            int known = previousBest;
            for (int k = 0; k < n; ++k) {
                ReportProgress(root[0], result.isCapture, depth, known);
                const Position child = root[k].pos;
                const int score = -AlphaBeta(child, request.side ^ 3, depth - 1, -kWinScore, kWinScore, 1);
                nodes_ += 1;
                // This is checked before the score is used, so a root move whose search was cut
                // off never becomes the best.
                if (Stopped()) break;
                if (score > best) {
                    best = score;
                    // MoveToFront shifts the earlier entries back one, so k + 1 is still the next
                    // unsearched move: A B C with C improving at k = 2 becomes C A B. Ties keep
                    // the earlier move.
                    root.MoveToFront(k);
                }
                known = best;
                ReportProgress(root[0], result.isCapture, depth, best);
            }
            if (Stopped()) break;
            previousBest = best;
            completedDepth_ = depth;
            lastScore_ = best;
        }
    }
    result.found = true;
    result.move = root[0];
    return result;
}

}  // namespace quintarr
