// Retrograde solver and verification of one pair of tables.
//
// A pass looks at every position of the pair that is still unknown and whose
// successors changed since it was last looked at (every position in the first
// pass), and resolves it from its successors' values as they stood when the
// pass began: a successor lost for the opponent makes a win, successors all
// won for the opponent a loss, all known with some drawn a draw. The values
// found are then written, and every predecessor of a newly lost position in
// which the opponent had no capture is marked won for the opponent at once.
// Passes run until one resolves nothing; what is still unknown then is drawn.
//
// Because a pass reads only values fixed before it began, the passes, their
// counts and the tables do not depend on how many threads share the work.
// Each thread works on its own board and move stack.
#include "gen_solver.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "egdb_index.h"
#include "gen_board.h"
#include "gen_rules.h"
#include "gen_tables.h"
#include "platform.h"

int SolverWk, SolverBk, SolverWm, SolverBm;
int Iteration;
uint64_t Resolved;
bool Changed;
bool VerifyFlag;
uint64_t ParallelMinPositions = 1u << 17;
int GeneratorThreads = [] {
    const unsigned n = std::thread::hardware_concurrency();
    return n ? static_cast<int>(n) : 1;
}();

namespace {

// Indices handed to a thread at a time; a multiple of 64 so that chunks own
// whole words of the bit sets and whole bytes of the tables.
constexpr uint32_t kChunk = 8192;

std::mutex OutputMutex;

struct PairTables {
    int count;                // 1 for a split that is its own twin, else 2
    int kinds[2][4];          // wk, bk, wm, bm of table 0 (the split) and 1 (the twin)
    uint32_t size[2];         // index values
    uint8_t* table[2];        // the DatabaseTable entries
    uint8_t* pending[2];      // values found in this pass, 3 = none
    uint64_t* dirty[2];       // positions to look at in this pass
    uint64_t* dirtyNext[2];   // positions to look at in the next pass
};

PairTables Pair;
std::atomic<bool> MissingTable;
// The first position of the pass (chunk << 32 | index) whose successor's
// table was missing: the one reported, whatever thread found which.
std::atomic<uint64_t> FirstMissing;

struct Chunk {
    int t;
    uint32_t begin, end;
};
std::vector<Chunk> Chunks;
std::atomic<size_t> NextChunk;

// Threads kept for the whole run, each with its own board and move stack,
// that take part in the work of a phase when asked.
class WorkerPool {
public:
    ~WorkerPool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (plat::ThreadHandle h : threads_) {
            plat::WaitForThread(h);
            plat::CloseThread(h);
        }
    }

    // Runs work on the calling thread and on threads - 1 workers, and returns
    // when every one has finished.
    void Run(int threads, const std::function<void()>& work) {
        std::unique_lock<std::mutex> lock(mutex_);
        while (static_cast<int>(threads_.size()) < threads - 1) {
            plat::ThreadHandle h = plat::CreateThread(&WorkerPool::Main, this, nullptr);
            if (!h) break;
            threads_.push_back(h);
        }
        const int helpers = std::min<int>(threads - 1, static_cast<int>(threads_.size()));
        work_ = &work;
        wanted_ = helpers;
        busy_ = helpers;
        ++generation_;
        lock.unlock();
        wake_.notify_all();
        work();
        lock.lock();
        done_.wait(lock, [&] { return busy_ == 0; });
        work_ = nullptr;
    }

private:
    static void Main(void* arg) { static_cast<WorkerPool*>(arg)->Loop(); }

    void Loop() {
        uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || (generation_ != seen && wanted_ > 0); });
            if (stop_) return;
            seen = generation_;
            --wanted_;
            const std::function<void()>* work = work_;
            lock.unlock();
            (*work)();
            lock.lock();
            if (--busy_ == 0) done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<plat::ThreadHandle> threads_;
    const std::function<void()>* work_ = nullptr;
    uint64_t generation_ = 0;
    int wanted_ = 0;
    int busy_ = 0;
    bool stop_ = false;
};

WorkerPool Workers;

void RunParallel(int threads, const std::function<void()>& work) {
    if (threads <= 1)
        work();
    else
        Workers.Run(threads, work);
}

// Runs body(chunk) for every chunk of both tables, on the given threads.
void ForEachChunk(int threads, const std::function<void(const Chunk&)>& body) {
    NextChunk.store(0);
    RunParallel(threads, [&] {
        ClearBoard();
        ResetMoveStack();
        for (;;) {
            const size_t i = NextChunk.fetch_add(1);
            if (i >= Chunks.size()) break;
            body(Chunks[i]);
        }
    });
}

void BuildChunks() {
    Chunks.clear();
    for (int t = 0; t < Pair.count; ++t)
        for (uint32_t b = 0; b < Pair.size[t]; b += kChunk)
            Chunks.push_back({t, b, b + kChunk < Pair.size[t] ? b + kChunk : Pair.size[t]});
}

// Puts the position of the lists on the calling thread's board.
void SetBoardFromLists(const SquareLists& l) {
    for (BoardCell** p = WhiteList; p < WhiteEnd; ++p) (*p)->flags = CellEmpty;
    for (BoardCell** p = BlackList; p < BlackEnd; ++p) (*p)->flags = CellEmpty;
    WhiteEnd = WhiteList;
    BlackEnd = BlackList;
    for (int i = 0; i < l.count[KindWhiteKing]; ++i)
        PlaceWhitePiece(SquareOrder[l.square[KindWhiteKing][i]], CellWhiteKing);
    for (int i = 0; i < l.count[KindWhiteMan]; ++i)
        PlaceWhitePiece(SquareOrder[l.square[KindWhiteMan][i]], CellWhiteMan);
    for (int i = 0; i < l.count[KindBlackKing]; ++i)
        PlaceBlackPiece(SquareOrder[l.square[KindBlackKing][i]], CellBlackKing);
    for (int i = 0; i < l.count[KindBlackMan]; ++i)
        PlaceBlackPiece(SquareOrder[l.square[KindBlackMan][i]], CellBlackMan);
}

// The placement of the men and white kings of the index last decoded on this
// thread: consecutive indices differ mostly in the black kings only.
struct DecodeCache {
    int kinds[4] = {-1, -1, -1, -1};
    uint32_t upper = 0;  // index / (number of black-king placements)
    bool legal = false;
    SquareLists lists;
    int taken[3 * kEgdbMaxOfKind];  // squares of the men and white kings, ascending
    int takenCount = 0;
};
thread_local DecodeCache Decoded;

// Decodes index x of table t onto the board; false for a placement no legal
// position has.
bool SetBoardFromIndex(int t, uint32_t x) {
    const int* k = Pair.kinds[t];
    const int freeForBlackKings = 32 - k[2] - k[3] - k[0];
    const uint32_t blackKingPlacements = Binomial(freeForBlackKings, k[1]);
    const uint32_t upper = x / blackKingPlacements;
    DecodeCache& d = Decoded;
    if (upper != d.upper || k[0] != d.kinds[0] || k[1] != d.kinds[1] || k[2] != d.kinds[2] || k[3] != d.kinds[3]) {
        for (int i = 0; i < 4; ++i) d.kinds[i] = k[i];
        d.upper = upper;
        d.legal = SquareListsOfIndex(k[0], k[1], k[2], k[3], upper * blackKingPlacements, &d.lists);
        d.takenCount = 0;
        for (int kind : {KindWhiteKing, KindWhiteMan, KindBlackMan})
            for (int i = 0; i < d.lists.count[kind]; ++i) d.taken[d.takenCount++] = d.lists.square[kind][i];
        std::sort(d.taken, d.taken + d.takenCount);
    }
    if (!d.legal) return false;
    SquareLists l = d.lists;
    int values[kEgdbMaxOfKind];
    SquareSetOfRank(k[1], x % blackKingPlacements, freeForBlackKings, values);
    for (int i = 0; i < k[1]; ++i) {
        int s = values[i];
        for (int j = 0; j < d.takenCount && d.taken[j] <= s; ++j) ++s;
        l.square[KindBlackKing][i] = s;
    }
    SetBoardFromLists(l);
    return true;
}

// Notes a position whose successor's table is missing; the first of the pass
// in index order is reported when the pass ends.
void NoteMissingTable(size_t chunk, uint32_t x) {
    const uint64_t key = (static_cast<uint64_t>(chunk) << 32) | x;
    uint64_t first = FirstMissing.load(std::memory_order_relaxed);
    while (key < first && !FirstMissing.compare_exchange_weak(first, key, std::memory_order_relaxed)) {
    }
    MissingTable.store(true, std::memory_order_relaxed);
}

// Reports the table the current board's successor (black to move) needs.
void ReportMissingTable() {
    std::lock_guard<std::mutex> lock(OutputMutex);
    SquareLists l;
    BoardSquareLists(&l);
    char name[16];
    // Black to move: the twin of the board's own counts.
    MakeDbFileName(name, l.count[KindBlackKing], l.count[KindWhiteKing], l.count[KindBlackMan],
                   l.count[KindWhiteMan]);
    PrintBoard();
    printf("Internal error: table %s is needed but missing\n", name);
    fflush(stdout);
}

inline void MarkDirty(int t, uint32_t x) {
    std::atomic_ref<uint64_t>(Pair.dirtyNext[t][x >> 6]).fetch_or(uint64_t(1) << (x & 63), std::memory_order_relaxed);
}

inline int AtomicValue(const uint8_t* table, uint32_t x) {
    const uint8_t b = std::atomic_ref<uint8_t>(const_cast<uint8_t&>(table[x >> 2])).load(std::memory_order_relaxed);
    return (b >> ((x & 3) * 2)) & 3;
}

// Turns an unknown value into a win; false when the value was not unknown.
inline bool MarkUnknownAsWin(uint8_t* table, uint32_t x) {
    std::atomic_ref<uint8_t> ref(table[x >> 2]);
    const int shift = (x & 3) * 2;
    uint8_t old = ref.load(std::memory_order_relaxed);
    for (;;) {
        if (((old >> shift) & 3) != DbUnknown) return false;
        const uint8_t updated = static_cast<uint8_t>(old & ~(2 << shift));
        if (ref.compare_exchange_weak(old, updated, std::memory_order_relaxed)) return true;
    }
}

// The forward step over one chunk: values found go to the pending table.
void EvaluateChunk(const Chunk& c, bool firstPass, std::atomic<uint64_t>& found) {
    const uint8_t* table = Pair.table[c.t];
    uint8_t* pending = Pair.pending[c.t];
    uint64_t local = 0;
    auto visit = [&](uint32_t x) {
        if (GetDbValue(table, x) != DbUnknown || !SetBoardFromIndex(c.t, x)) return;
        bool noMove, missing;
        const int verdict = ResolvePosition(firstPass, &noMove, &missing);
        if (missing) {
            NoteMissingTable(static_cast<size_t>(&c - Chunks.data()), x);
            return;
        }
        if (verdict != DbUnknown) {
            SetDbValue(pending, x, verdict);
            ++local;
        }
    };
    if (firstPass) {
        for (uint32_t x = c.begin; x < c.end; ++x) visit(x);
    } else {
        const uint64_t* dirty = Pair.dirty[c.t];
        for (uint32_t w = c.begin >> 6; w < (c.end + 63) >> 6; ++w) {
            for (uint64_t bits = dirty[w]; bits; bits &= bits - 1) {
                const uint32_t x = (w << 6) + static_cast<uint32_t>(__builtin_ctzll(bits));
                if (x < c.end) visit(x);
            }
        }
    }
    found.fetch_add(local, std::memory_order_relaxed);
}

// Writes the pending values of one chunk into its table.
void CommitChunk(const Chunk& c) {
    uint8_t* table = Pair.table[c.t];
    const uint8_t* pending = Pair.pending[c.t];
    for (uint32_t i = c.begin >> 2; i < (c.end + 3) >> 2; ++i) {
        const uint8_t p = pending[i];
        if (p == 0xFF) continue;
        for (int shift = 0; shift < 8; shift += 2) {
            const int v = (p >> shift) & 3;
            if (v != DbUnknown) table[i] = static_cast<uint8_t>((table[i] & ~(3 << shift)) | (v << shift));
        }
    }
}

// Marks the predecessors of the current board (white to move, in table t) to
// be looked at in the next pass.
void MarkPredecessorsDirty(int t) {
    ResetMoveStack();
    RuleBlackUnmoves();
    const MoveRecord* end = MoveTop;
    for (MoveRecord* m = MoveStack; m < end; ++m) {
        MakeBlackMove(m);
        MarkDirty(1 - t < Pair.count ? 1 - t : 0, static_cast<uint32_t>(MirroredPositionIndex()));
        UnmakeBlackMove(m);
    }
}

// The backward step for the newly valued positions of one chunk: their
// predecessors are looked at again next pass, and after a loss those in which
// the opponent, to move, has no capture are won for the opponent at once.
void PropagateChunk(const Chunk& c, bool firstPass, std::atomic<uint64_t>& wins) {
    uint8_t* pending = Pair.pending[c.t];
    const int other = Pair.count == 2 ? 1 - c.t : 0;
    uint8_t* otherTable = Pair.table[other];
    uint64_t local = 0;
    for (uint32_t i = c.begin >> 2; i < (c.end + 3) >> 2; ++i) {
        const uint8_t p = pending[i];
        if (p == 0xFF) continue;
        pending[i] = 0xFF;
        for (int k = 0; k < 4; ++k) {
            const int v = (p >> (2 * k)) & 3;
            if (v == DbUnknown) continue;
            const uint32_t x = i * 4 + k;
            SetBoardFromIndex(c.t, x);
            ResetMoveStack();
            bool propagate = v == DbLoss;
            if (propagate && firstPass) {
                // A loss without any move was not found from successors.
                RuleWhiteCaptures();
                if (MoveTop == MoveStack) RuleWhiteMoves();
                propagate = MoveTop != MoveStack;
                ResetMoveStack();
            }
            if (propagate) {
                RuleBlackCaptures();
                propagate = MoveTop == MoveStack;
                ResetMoveStack();
            }
            RuleBlackUnmoves();
            MoveRecord* const end = MoveTop;
            // Black has at most 16 pieces, a king at most 13 un-moves.
            uint32_t won[kPieceListSize * 13];
            int wonCount = 0;
            for (MoveRecord* m = MoveStack; m < end; ++m) {
                MakeBlackMove(m);
                const uint32_t q = static_cast<uint32_t>(MirroredPositionIndex());
                MarkDirty(other, q);
                if (propagate && AtomicValue(otherTable, q) == DbUnknown) {
                    MoveTop = end;
                    RuleBlackCaptures();
                    const bool capture = MoveTop != end;
                    MoveTop = end;
                    if (!capture && MarkUnknownAsWin(otherTable, q)) {
                        ++local;
                        won[wonCount++] = q;
                    }
                }
                UnmakeBlackMove(m);
            }
            for (int j = 0; j < wonCount; ++j) {
                SetBoardFromIndex(other, won[j]);
                MarkPredecessorsDirty(other);
            }
        }
    }
    wins.fetch_add(local, std::memory_order_relaxed);
}

void FreeWorkingMemory() {
    for (int t = 0; t < 2; ++t) {
        free(Pair.pending[t]);
        free(Pair.dirty[t]);
        free(Pair.dirtyNext[t]);
        Pair.pending[t] = nullptr;
        Pair.dirty[t] = Pair.dirtyNext[t] = nullptr;
    }
}

void SetUpPair(int wk, int bk, int wm, int bm) {
    Pair.count = (wk == bk && wm == bm) ? 1 : 2;
    const int k0[4] = {wk, bk, wm, bm}, k1[4] = {bk, wk, bm, wm};
    for (int i = 0; i < 4; ++i) {
        Pair.kinds[0][i] = k0[i];
        Pair.kinds[1][i] = k1[i];
    }
    for (int t = 0; t < 2; ++t) {
        const int* k = Pair.kinds[t];
        Pair.size[t] = TableSize(k[0], k[1], k[2], k[3]);
        Pair.table[t] = DatabaseTable[DbSlot(k[0], k[1], k[2], k[3])];
    }
    BuildChunks();
}

int ThreadsFor() {
    uint64_t positions = 0;
    for (int t = 0; t < Pair.count; ++t) positions += Pair.size[t];
    return positions < ParallelMinPositions ? 1 : (GeneratorThreads > 0 ? GeneratorThreads : 1);
}

void PrintProgress(uint64_t total) {
    printf("Iteration: %d\tresolved: %llu of %llu\r", Iteration, static_cast<unsigned long long>(Resolved),
           static_cast<unsigned long long>(total));
    fflush(stdout);
}

// Where the verification reports of the chunk a thread works on go: they are
// printed chunk by chunk in index order, so that the output is the same
// whatever the number of threads. Null: straight to standard output.
thread_local std::string* VerifyOutput = nullptr;

// Prints the board and a verification message.
void ReportVerifyError(const char* message, bool boardAgain = false) {
    std::string text = BoardText();
    text += message;
    text += '\n';
    if (boardAgain) text += BoardText();
    if (VerifyOutput) {
        *VerifyOutput += text;
        return;
    }
    std::lock_guard<std::mutex> lock(OutputMutex);
    fputs(text.c_str(), stdout);
    fflush(stdout);
}

// Prints the texts of finished chunks in chunk order, as soon as every chunk
// before them has finished too.
class OrderedOutput {
public:
    explicit OrderedOutput(size_t chunks) : texts_(chunks), done_(chunks, false) {}

    std::string* TextOf(size_t chunk) { return &texts_[chunk]; }

    void Finished(size_t chunk) {
        std::lock_guard<std::mutex> lock(OutputMutex);
        done_[chunk] = true;
        bool printed = false;
        for (; next_ < done_.size() && done_[next_]; ++next_) {
            if (texts_[next_].empty()) continue;
            fputs(texts_[next_].c_str(), stdout);
            std::string().swap(texts_[next_]);
            printed = true;
        }
        if (printed) fflush(stdout);
    }

private:
    std::vector<std::string> texts_;
    std::vector<bool> done_;
    size_t next_ = 0;
};

}  // namespace

int ResolvePosition(bool firstPass, bool* noMove, bool* missing) {
    *noMove = false;
    *missing = false;
    ResetMoveStack();
    if (firstPass) {
        RuleWhiteCaptures();
        if (MoveTop == MoveStack) RuleWhiteMoves();
    } else {
        RuleWhiteMoves();
    }
    MoveRecord* const end = MoveTop;
    if (end == MoveStack) {
        *noMove = true;
        return kGiveAway ? DbWin : DbLoss;
    }
    int verdict = DbLoss;
    for (MoveRecord* m = MoveStack; m < end; ++m) {
        MakeWhiteMove(m);
        const int32_t r = ProbeOpponentToMove();
        UnmakeWhiteMove(m);
        // 3 (unknown) and 555555 (missing) are positive too: test them first.
        if (r == 3) {
            verdict = DbUnknown;
        } else if (r == kProbeMissingTable) {
            // Leave the board on the successor for the report.
            MakeWhiteMove(m);
            *missing = true;
            return DbUnknown;
        } else if (r > 0) {
            return DbWin;
        } else if (r == 0 && verdict != DbUnknown) {
            verdict = DbDraw;
        }
    }
    return verdict;
}

SolveResult SolvePair(int wk, int bk, int wm, int bm, uint64_t total) {
    if (wk != bk || wm != bm) total *= 2;
    SolverWk = wk;
    SolverBk = bk;
    SolverWm = wm;
    SolverBm = bm;
    Changed = true;
    Resolved = 0;
    VerifyFlag = false;
    Iteration = 1;
    MissingTable.store(false);
    FirstMissing.store(UINT64_MAX);

    SetUpPair(wk, bk, wm, bm);
    for (int t = 0; t < Pair.count; ++t) {
        const size_t bytes = (Pair.size[t] + 3) / 4;
        const size_t words = (Pair.size[t] + 63) / 64;
        Pair.pending[t] = static_cast<uint8_t*>(malloc(bytes));
        Pair.dirty[t] = static_cast<uint64_t*>(calloc(words, sizeof(uint64_t)));
        Pair.dirtyNext[t] = static_cast<uint64_t*>(calloc(words, sizeof(uint64_t)));
        if (!Pair.pending[t] || !Pair.dirty[t] || !Pair.dirtyNext[t]) {
            FreeWorkingMemory();
            printf("can't allocate memory for solving\n");
            fflush(stdout);
            return SolveOutOfMemory;
        }
        memset(Pair.pending[t], 0xFF, bytes);
    }
    const int threads = ThreadsFor();

    do {
        PrintProgress(total);
        Changed = false;
        const bool firstPass = Iteration == 1;
        std::atomic<uint64_t> found{0}, wins{0};
        ForEachChunk(threads, [&](const Chunk& c) { EvaluateChunk(c, firstPass, found); });
        if (MissingTable.load()) {
            // Back to that position, and on to its successor for the report.
            const uint64_t first = FirstMissing.load();
            const Chunk& c = Chunks[first >> 32];
            SetBoardFromIndex(c.t, static_cast<uint32_t>(first));
            bool noMove, missing;
            ResolvePosition(firstPass, &noMove, &missing);
            ReportMissingTable();
            FreeWorkingMemory();
            return SolveMissingTable;
        }
        ForEachChunk(threads, CommitChunk);
        ForEachChunk(threads, [&](const Chunk& c) { PropagateChunk(c, firstPass, wins); });
        for (int t = 0; t < Pair.count; ++t) {
            uint64_t* done = Pair.dirty[t];
            Pair.dirty[t] = Pair.dirtyNext[t];
            Pair.dirtyNext[t] = done;
            memset(done, 0, (Pair.size[t] + 63) / 64 * sizeof(uint64_t));
        }
        Resolved += found.load() + wins.load();
        Changed = found.load() != 0;
        ++Iteration;
    } while (Changed);
    PrintProgress(total);
    printf("\n");
    fflush(stdout);
    FreeWorkingMemory();
    return SolveOk;
}

bool VerifyPosition() {
    const int32_t rc = ProbeSideToMove();
    if (rc == kProbeMissingTable) {
        ReportVerifyError("Position not found");
        return false;
    }
    ResetMoveStack();
    RuleWhiteCaptures();
    if (MoveTop == MoveStack) RuleWhiteMoves();
    MoveRecord* const end = MoveTop;
    if (end == MoveStack) {
        if (kGiveAway) {
            if (rc <= 0) {
                ReportVerifyError("Must be WIN");
                return false;
            }
        } else if (rc >= 0) {
            ReportVerifyError("Must be LOSE");
            return false;
        }
        return true;
    }
    bool someDraw = false;
    for (MoveRecord* m = MoveStack; m < end; ++m) {
        MakeWhiteMove(m);
        const int32_t d = ProbeOpponentToMove();
        UnmakeWhiteMove(m);
        if (d == kProbeMissingTable) {
            ReportVerifyError("Can't find predecessor");
            return false;
        }
        if (d > 0) {
            if (rc > 0) return true;
            ReportVerifyError("Must be win", true);
            return false;
        }
        if (d == 0) someDraw = true;
    }
    if (!someDraw) {
        if (rc >= 0) {
            ReportVerifyError("Must be LOSE");
            return false;
        }
    } else if (rc != 0) {
        ReportVerifyError("Must be DRAW");
        return false;
    }
    return true;
}

int64_t VerifyPair(int wk, int bk, int wm, int bm) {
    VerifyFlag = true;
    SetUpPair(wk, bk, wm, bm);
    std::atomic<int64_t> errors{0};
    MissingTable.store(false);
    // The reports come out in index order, the split's table first, then
    // its twin's.
    OrderedOutput output(Chunks.size());
    ForEachChunk(ThreadsFor(), [&](const Chunk& c) {
        const size_t chunk = static_cast<size_t>(&c - Chunks.data());
        VerifyOutput = output.TextOf(chunk);
        int64_t local = 0;
        for (uint32_t x = c.begin; x < c.end; ++x)
            if (SetBoardFromIndex(c.t, x) && !VerifyPosition()) ++local;
        VerifyOutput = nullptr;
        output.Finished(chunk);
        errors.fetch_add(local);
    });
    return errors.load();
}
