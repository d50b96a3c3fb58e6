// The search: iterative deepening at the root over the full window, moving
// each improvement to the front of the root list; below the root a fail-hard
// negamax alpha-beta with a one-entry-per-slot transposition table, forced
// captures as quiescence and mate scores by ply.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "bitboard.h"
#include "engine_interface.h"
#include "moves.h"

namespace quintarr {

enum { kMateBound = 4537, kMaxPly = 63, kMaxDepth = 62 };

// One table entry, 16 bytes.
struct TransEntry {
    uint32_t keyLow;
    uint32_t keyHigh;
    int16_t score;          // mate scores shifted by the ply
    uint16_t searchNumber;  // the search that wrote it
    uint8_t depth;
    uint8_t bound;          // 1 lower bound, 0 upper bound
    uint8_t best;           // best-move index (lower bounds only)
    uint8_t kind;           // 1 the node's moves are captures, 2 quiet moves
};
static_assert(sizeof(TransEntry) == 16);

enum { kUpperBound = 0, kLowerBound = 1, kCaptureNode = 1, kQuietNode = 2 };

// The transposition table: a power of two of entries, zeroed when allocated.
class TransTable {
public:
    TransTable() = default;
    TransTable(const TransTable&) = delete;
    TransTable& operator=(const TransTable&) = delete;
    ~TransTable() { Free(); }

    // The number of entries for a hash size: the largest power of two n with
    // 16n bytes within the size in MiB, the size taken in [1, 511] MiB.
    static uint64_t EntriesFor(int64_t megabytes);
    // Allocates the table for a hash size, halving the entry count while the
    // allocation fails; false (and no table) when even small tables fail.
    bool Allocate(int megabytes);
    void Free();
    bool Present() const { return entries_ != nullptr; }
    uint64_t Count() const { return count_; }
    TransEntry& Slot(uint64_t key) { return entries_[key & (count_ - 1)]; }

    // For tests: a hook that makes allocations above this many entries fail.
    static uint64_t failAbove;

private:
    TransEntry* entries_ = nullptr;
    uint64_t count_ = 0;
};

// Mate scores go into the table relative to the node: above 4537 plus the
// ply, below -4537 minus the ply; they come back out the other way.
int ScoreToTable(int score, int ply);
int ScoreFromTable(int score, int ply);

struct SearchRequest {
    Position position;   // the position searched
    int side = kWhite;   // the side to move in it
    int remainingMs = 300000;
    int incrementMs = 0;
    bool analysing = false;  // no time limit
};

struct SearchResult {
    bool found = false;  // false when the side has no legal move
    Move move{};         // the chosen move
    bool isCapture = false;
};

class Search {
public:
    Search(TransTable& table, const std::atomic<bool>& stopRequest) : table_(table), stopRequest_(stopRequest) {}

    // Searches for the best move. The host's stop request and the time
    // budget end it; a stopped search returns the best root move known,
    // which before the first root move has finished is the first generated.
    SearchResult Run(const SearchRequest& request);

    void SetCallback(SearchInfoCallback callback) { callback_ = callback; }
    double Nodes() const { return nodes_; }
    int CompletedDepth() const { return completedDepth_; }
    int LastScore() const { return lastScore_; }
    // Limits iterative deepening (for tests and the benchmark).
    void SetMaxDepth(int depth) { maxDepth_ = depth; }

    // The node search, exposed for tests.
    int AlphaBeta(const Position& p, int side, int depth, int alpha, int beta, int ply);
    void BeginSearch(int side);

private:
    bool Stopped() const { return timeUp_ || stopRequest_.load(std::memory_order_relaxed); }
    int StaticValue(const Position& p, int side) const;
    void Store(const Position& p, int score, int depth, int bound, int ply, int bestIndex, int kind);
    void ReportProgress(const Move& best, bool isCapture, int depth, int score);

    TransTable& table_;
    const std::atomic<bool>& stopRequest_;
    SearchInfoCallback callback_ = nullptr;
    bool timeUp_ = false;
    bool analysing_ = false;
    double nodes_ = 0;
    double threshold_ = 50000;
    uint32_t startTick_ = 0;
    int64_t budgetMs_ = 0;
    uint16_t searchNumber_ = 0;
    int maxDepth_ = kMaxDepth;
    int completedDepth_ = 0;
    int lastScore_ = 0;
    int searchingSide_ = kWhite;
    std::vector<MoveList> lists_ = std::vector<MoveList>(kMaxPly + 2);
};

}  // namespace quintarr
