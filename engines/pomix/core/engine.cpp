#include "engine.h"

#include <stdio.h>
#include <string.h>

#include <atomic>

#include "board.h"
#include "evaluate.h"
#include "hash_table.h"
#include "platform.h"
#include "search.h"

namespace pomix {

namespace {

SearchInfoCallback InfoCallback = nullptr;
SearchInfoExCallback InfoExCallback = nullptr;
int MemorySetting = 64;
// The clocks EI_SetTimeControl and EI_SetTime give: a search reads them as it
// starts, and another host may set them while one runs.
std::atomic<int32_t> RemainingTime{0};
std::atomic<int32_t> TimeIncrement{0};
bool OutOfStepFlag = false;
int FixedDepth = 0;
int LastDepthDone = 0;
int32_t LastBestScore = 0;

plat::LibraryHandle AdapterLibrary = nullptr;

// The text returned by Think and PonderHit; valid until the next call.
char MoveTextBuffer[kMoveTextSize + 8];

// The host rewrites report texts in place, so they live in writable buffers.
char ReportBest[512];
char ReportCurrent[kMoveTextSize + 32];
char ReportScore[32];
char ReportDepth[32];
char ReportSpeed[32];
char* ReportBestPointer = ReportBest;

constexpr const char* kName = kRules == kBrazil ? "Pomix brazil 0.39" : kRules == kRussian ? "Pomix russian 0.39" : "Pomix pool 0.39";
constexpr const char* kRuleWord = kRules == kBrazil ? "brazil" : kRules == kRussian ? "russian" : "pool";

void ClearStops() {
    EngineStopped.store(false, std::memory_order_relaxed);
    TimedOut.store(false, std::memory_order_relaxed);
}

void FreeAdapter() {
    DbPieceLimit.store(0, std::memory_order_relaxed);
    ProbeEntry.store(nullptr, std::memory_order_release);
    if (AdapterLibrary) {
        plat::FreeLibrary(AdapterLibrary);
        AdapterLibrary = nullptr;
    }
}

// Plays a matched move on the game board, marking the positions before and
// after it.
void PlayGameMove(int index) {
    MarkGamePosition();
    MakeMove(index);
    MarkGamePosition();
}

void OpponentMove(const char* text) {
    EnsureGamePlyRoom();
    if (OutOfStepFlag) return;
    const int index = MatchMoveText(text);
    if (index == 0) {
        // A move the engine does not know (or a text that names none): the
        // boards now differ, and stay apart until a new game or set-up.
        OutOfStepFlag = true;
        return;
    }
    PlayGameMove(index);
}

struct Report {
    int k;
    int n;
    const MoveRecord* move;  // the current-move text's move
    int depth;               // iteration depth passed to the callbacks
    int dNumber;             // the number after " d="
};

void MateText(int32_t score, char* out, size_t size) {
    if (score > 15000)
        snprintf(out, size, " +M%d", (20001 - score) / 2);
    else if (score < -15000)
        snprintf(out, size, " -M%d", (score + 20001) / 2);
    else
        out[0] = '\0';
}

void SendReport(const Report& r, int32_t bestScore, bool analysis) {
    if (!InfoCallback && !InfoExCallback) return;
    const PlyRecord& root = PlyStack[0];
    char bestText[kMoveTextSize], moveText[kMoveTextSize], mate[24];
    MoveText(root.moves[root.order[1]], bestText);
    MoveText(*r.move, moveText);
    MateText(bestScore, mate, sizeof mate);
    const uint32_t elapsed = ElapsedMs();
    const int speed = elapsed > 50 ? static_cast<int>(NodeCount / elapsed) : 0;
    const int displayed = RoundRatio(bestScore, 5, 8);  // score / 1.6
    snprintf(ReportCurrent, sizeof ReportCurrent, "%d/%d %s", r.k, r.n, moveText);
    if (InfoExCallback) {
        if (mate[0])
            snprintf(ReportScore, sizeof ReportScore, "%s", mate);
        else
            snprintf(ReportScore, sizeof ReportScore, "%d", displayed);
        snprintf(ReportDepth, sizeof ReportDepth, "%d/%d", r.depth, MaxPly);
        snprintf(ReportSpeed, sizeof ReportSpeed, "%d", speed);
        if (analysis) {
            // The variation is read from the root position (reports come
            // between root moves); it leaves the search's counters alone.
            const int savedMaxPly = MaxPly;
            const uint64_t savedNodes = NodeCount;
            PvText(5, ReportBest, sizeof ReportBest);
            MaxPly = savedMaxPly;
            NodeCount = savedNodes;
        } else {
            snprintf(ReportBest, sizeof ReportBest, "%s", bestText);
        }
        ReportBestPointer = ReportBest;
        InfoExCallback(ReportScore, ReportDepth, ReportSpeed, &ReportBestPointer, ReportCurrent);
    } else {
        snprintf(ReportBest, sizeof ReportBest, "%s d=%d/%d%s", bestText, r.dNumber, MaxPly, mate);
        InfoCallback(displayed, r.depth, speed, ReportBest, ReportCurrent);
    }
}

// The root search of Think (analysis = false) and Analyse. Returns the
// number of root moves; the best is then at order[1] of ply 0.
int RootSearch(bool analysis) {
    ResetPlyStack();
    NextAge();
    SearchStartTick = plat::GetTickCount();
    TimedOut.store(false, std::memory_order_relaxed);
    LastDepthDone = 0;
    LastBestScore = 0;

    const int n = GenerateMoves();
    if (n == 0 || PlyStack[0].overflow) return n;
    Budget b = ComputeBudget(RemainingTime, TimeIncrement, n);
    if (analysis || FixedDepth > 0) b = Budget{100000000u, 100000000u, 100000000u, 100000000u};
    SearchDeadline = b.hard;

    MarkGamePosition();
    RandomOrderScores();
    SortOrder();
    {
        int32_t k1, k2;
        uint32_t slot;
        int best, second, depthStored;
        ComputeKeys(k1, k2, slot);
        ProbeMoves(k1, k2, slot, best, second, depthStored);
        if (second != 0) PromoteMove(second);
        if (best != 0) PromoteMove(best);
    }
    ClearKillers(0);
    ClearKillers(1);
    ClearKillers(2);
    ResetHistory();

    PlyRecord& root = PlyStack[0];
    const bool quietRoot = root.moves[1].n == 0;
    int32_t bestScore = 0;
    const int maxDepth = FixedDepth >= 2 ? FixedDepth : 60;
    for (int depth = 2; depth <= maxDepth; ++depth) {
        ClearKillers(1);
        ClearKillers(2);
        if (SearchStopped()) break;
        if (depth > 10 || ElapsedMs() > 100)
            SendReport(Report{1, n, &root.moves[root.order[1]], depth, depth - 1}, bestScore, analysis);
        bestScore = -100000;
        const int floor = static_cast<int>(0.49 * depth - 0.5);
        bool stopped = false;
        for (int k = 1; k <= n; ++k) {
            if (k > 1) {
                if (!analysis && FixedDepth == 0) SearchDeadline = b.hard;
                if (depth > 10) SendReport(Report{k, n, &root.moves[root.order[k]], depth, depth}, bestScore, analysis);
            }
            const int childDb = quietRoot && IsKing(root.moves[root.order[k]].before) ? 0 : 1;
            MakeOrderedMove(k);
            int32_t v;
            if (k == 1) {
                v = -Search(-100000, -bestScore, depth - 1, 1, 1, childDb, floor);
            } else {
                v = -Search(-bestScore - 1, -bestScore, depth - 1, 0, 0, childDb, floor);
                if (v > bestScore) v = -Search(-100000, -bestScore, depth - 1, 1, 0, childDb, floor);
            }
            UnmakeMove();
            if (SearchStopped()) {
                stopped = true;
                break;
            }
            if (v > bestScore) {
                MoveToFront(k);
                bestScore = v;
                if (depth > 10 || ElapsedMs() > 100)
                    SendReport(Report{k, n, &root.moves[root.order[1]], depth, depth}, bestScore, analysis);
            }
        }
        if (stopped) break;
        LastDepthDone = depth;
        LastBestScore = bestScore;
        const uint32_t now = ElapsedMs();
        if (SearchStopped()) break;
        if (!analysis && FixedDepth == 0) {
            if (now > b.lastStart) break;
            uint64_t next = 5ull * now;
            if (next < b.lastStart) next = b.lastStart;
            if (next > b.soft) next = b.soft;
            SearchDeadline = static_cast<uint32_t>(next);
        }
    }
    return n;
}

}  // namespace

const char* EngineName() { return kName; }
const char* RuleWord() { return kRuleWord; }
bool OutOfStep() { return OutOfStepFlag; }
int LastDepth() { return LastDepthDone; }
int32_t LastScore() { return LastBestScore; }
void SetFixedDepth(int depth) { FixedDepth = depth; }
bool AdapterLoaded() { return AdapterLibrary != nullptr; }

Budget ComputeBudget(int32_t remainingMs, int32_t incrementMs, int legalMoves) {
    // A negative clock or increment (from a host other than the suite's)
    // counts as 0; the sum is taken in 64 bits and is at most the larger of
    // the two, so it always fits.
    const int64_t remaining = remainingMs > 0 ? remainingMs : 0;
    const int64_t increment = incrementMs > 0 ? incrementMs : 0;
    int64_t sum = 3 * increment + remaining / 4;
    if (sum > increment && sum > remaining) sum = increment > remaining ? increment : remaining;
    uint32_t t = static_cast<uint32_t>(sum);
    if (t > 200) t = static_cast<uint32_t>(uint64_t{t} * 9 / 10 - 30);
    if (t < 150) t = 150;
    Budget b{t, t / 2, t, t / 4};
    if (legalMoves == 1) {
        const uint32_t q = (t / 4) / 5;
        b.soft = b.hard = 2 * q;
        b.lastStart = q;
    }
    return b;
}

int MatchMoveText(const char* text) {
    const int n = GenerateMoves();
    if (n == 0 || !text) return 0;
    // Trim, then read squares: the origin, then after any ':' characters
    // the next squares; the last square is the landing square.
    const char* p = text;
    while (*p && static_cast<unsigned char>(*p) < 33) ++p;
    size_t len = strlen(p);
    while (len > 0 && static_cast<unsigned char>(p[len - 1]) < 33) --len;
    if (len < 4 || p[len - 1] == ':') return 0;
    enum { kMaxSquares = kMaxCaptured + 2 };
    int squares[kMaxSquares];
    int count = 0;
    squares[count++] = CellOfSquare(p[0], p[1]);
    size_t i = 2;
    while (i < len) {
        while (i < len && p[i] == ':') ++i;
        if (i >= len) break;
        if (i + 1 >= len || count >= kMaxSquares) return 0;  // half a square, or too many
        squares[count++] = CellOfSquare(p[i], p[i + 1]);
        i += 2;
    }
    if (count < 2) return 0;
    for (int k = 0; k < count; ++k)
        if (squares[k] == 0) return 0;
    const int from = squares[0], to = squares[count - 1], taken = count - 2;
    const PlyRecord& cur = CurrentPly();
    for (int m = 1; m <= n; ++m) {
        const MoveRecord& r = cur.moves[m];
        if (r.from != from || r.to != to || r.n != taken) continue;
        // The captured squares as a set, in any order.
        bool same = true;
        for (int a = 1; a <= r.n && same; ++a) {
            bool found = false;
            for (int b = 1; b <= taken && !found; ++b) found = squares[b] == r.captured[a];
            same = found;
        }
        for (int b = 1; b <= taken && same; ++b)
            for (int c = b + 1; c <= taken && same; ++c) same = squares[b] != squares[c];
        if (same) return m;
    }
    return 0;
}

void PvText(int count, char* out, int size) {
    if (size <= 0) return;
    out[0] = '\0';
    if (count <= 0 || Ply >= kPlies - 2) return;
    PlyRecord& cur = CurrentPly();
    if (cur.count == 0) return;
    char text[kMoveTextSize];
    MoveText(cur.moves[cur.order[1]], text);
    MakeOrderedMove(1);
    const int n = GenerateMoves();
    int best = 0;
    if (n == 1) {
        best = 1;
    } else if (n > 1) {
        int32_t k1, k2;
        uint32_t slot;
        int second, depthStored;
        ComputeKeys(k1, k2, slot);
        ProbeMoves(k1, k2, slot, best, second, depthStored);
        if (best > n) best = 0;  // an index the list does not have
    }
    if (best != 0) {
        RandomOrderScores();
        SortOrder();
        PromoteMove(best);
        char rest[512];
        PvText(count - 1, rest, sizeof rest);
        snprintf(out, static_cast<size_t>(size), "%s %s", text, rest);
    } else {
        snprintf(out, static_cast<size_t>(size), "%s", text);
    }
    UnmakeMove();
}

void Initialize(SearchInfoCallback callback, int memoryMb) {
    InfoCallback = callback;
    MemorySetting = memoryMb;
    SetHashSize(memoryMb);
    InitBoard();
    ClearTable();
    OutOfStepFlag = false;
}

void SetSearchInfoEx(SearchInfoExCallback callback) { InfoExCallback = callback; }

void BindDatabase(Tabelink* database, const char* adapterPath) {
    FreeAdapter();
    plat::LibraryHandle library = plat::LoadLibrary(adapterPath);
    if (!library) return;
    auto bind = plat::GetProc<EI_EGDB_I_t>(library, "EI_EGDB_I");
    auto probe = plat::GetProc<EdProbe_I_t>(library, "EdProbe_I");
    if (!bind || !probe) {
        plat::FreeLibrary(library);
        return;
    }
    const int32_t limit = bind(kRuleWord, database);
    if (limit < 0) {
        plat::FreeLibrary(library);
        return;
    }
    AdapterLibrary = library;
    ProbeEntry.store(probe, std::memory_order_release);
    DbPieceLimit.store(limit > 32 ? 32 : limit, std::memory_order_relaxed);
}

void NewGame() {
    ClearStops();
    InitBoard();
    SetHashSize(MemorySetting);
    ClearTable();
    MarkGamePosition();
    OutOfStepFlag = false;
}

void SetupBoard(const char* position) {
    ClearStops();
    LoadPosition(position);
    ClearTable();
    MarkGamePosition();
    OutOfStepFlag = false;
}

void SetTimeControl(int baseMinutes, int incrementMs) {
    const int64_t base = int64_t{baseMinutes} * 60000;
    RemainingTime = static_cast<int32_t>(base > INT32_MAX ? INT32_MAX : base < INT32_MIN ? INT32_MIN : base);
    TimeIncrement = incrementMs;
}

void SetTime(int ownMs) {
    ClearStops();
    RemainingTime = ownMs;
}

void MakeMoveText(const char* text) {
    ClearStops();
    OpponentMove(text);
}

char* Think() {
    if (OutOfStepFlag) return nullptr;
    ResetPlyStack();
    const int n = RootSearch(false);
    if (n == 0) return nullptr;
    // A position with more moves than the list holds: choosing among part
    // of them could break the majority rule, so no move is played.
    if (PlyStack[0].overflow) return nullptr;
    // A search stopped by the host returns nothing and plays nothing; one
    // that ran out of time plays the best move found.
    if (EngineStopped.load(std::memory_order_relaxed)) return nullptr;
    MoveText(PlyStack[0].moves[PlyStack[0].order[1]], MoveTextBuffer);
    MakeOrderedMove(1);
    MarkGamePosition();
    return MoveTextBuffer;
}

char* PonderHit(const char* text) {
    MarkGamePosition();
    OpponentMove(text);
    if (!OutOfStepFlag) MarkGamePosition();
    return Think();
}

void Analyse() {
    if (OutOfStepFlag) return;
    RootSearch(true);
    ResetPlyStack();
}

void Stop() {
    EngineStopped.store(true, std::memory_order_relaxed);
}

void OnExit() {
    EngineStopped.store(true, std::memory_order_relaxed);
    FreeAdapter();
    FreeTable();
}

void Shutdown() {
    FreeAdapter();
    FreeTable();
}

}  // namespace pomix
