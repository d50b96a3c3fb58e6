// The search: engine flags, time budget, search reports, the move-ordering
// tables, the static evaluation with the endgame-database probes, the node
// search below the root and the root drivers.
//
// Scores are White-relative throughout: White maximises, Black minimises.
// A win is 10000 - ply for the winner (a side to move without a move has
// lost at that distance), an endgame-database win 5000 - ply; beyond 4000
// in absolute value a score counts as decisive.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <atomic>

#include "engine_board.h"
#include "engine_interface.h"
#include "english_moves.h"
#include "hash_table.h"
#include "russian_moves.h"
#include "search_gate.h"

namespace vorantex {

enum : int {
    kWinScore = 10000,
    kDatabaseWinScore = 5000,
    kDecisiveScore = 4000,
    kKillerPlies = 256,
    kMaxDepthIndex = 99,       // iterations run while the depth index is below this
    kFirstTimeCheck = 10000,   // nodes before the first time check of a search
    kInfoLineSize = 256,       // the report line handed to the text callback
    kReportTextSize = 64,      // score, depth, speed and current-move texts
};

// ---- Engine flags -------------------------------------------------------------
// Written by one thread and polled by the search running on another, so they
// are atomic.

// EI_Stop asks the running search to end. Cleared only by the calls the host
// makes on its window thread before a search, never by a search itself, so
// a stop that arrives before a worker has entered the engine still counts.
extern std::atomic<bool> StopRequested;
// The engine's own request to end its ponder search (a mispredicted
// opponent move, or a call that must take the predicted line back). Kept
// apart from StopRequested so that the host's stop is never cleared by it.
extern std::atomic<bool> PonderStop;
// The ponder search runs without a time limit while this is set.
extern std::atomic<bool> Pondering;
// An analysis: no time limit, no book, no early answer with a single move.
extern std::atomic<bool> Analysing;
// The short searches of the ponder line: no reports, end after 100 ms.
extern std::atomic<bool> Silent;

// The hand-over between an analysis and the calls that change the board
// (engine_calls.cpp): a board change waiting for the analysis stops it.
extern engine_common::AnalysisHandOver EngineHandOver;

// A getmove search (set by getmove for the length of its search, while it
// holds the engine alone): it ends by its fixed time or by the caller's
// playnow (null: none), never by the engine interface's stops, which belong
// to the engine interface's calls.
extern bool BoardArraySearch;
extern const int* BoardArrayPlayNow;

inline bool StopWanted() {
    if (BoardArraySearch)
        return BoardArrayPlayNow && __atomic_load_n(BoardArrayPlayNow, __ATOMIC_RELAXED) != 0;
    return StopRequested.load(std::memory_order_relaxed) || PonderStop.load(std::memory_order_relaxed) ||
           (Analysing.load(std::memory_order_relaxed) && EngineHandOver.StopWanted());
}

// Search state of the thread that searches.
extern bool SearchAborted;  // set by the time check, cleared at each root start
extern bool RootUnstable;   // the extended time limit applies while set

// ---- Time budget ----------------------------------------------------------------

// The engine's remaining time and increment in milliseconds (EI_SetTime,
// EI_SetTimeControl), never negative.
extern std::atomic<int> RemainingTime;
extern std::atomic<int> TimeIncrement;
// A fixed time per move in milliseconds, 0 for none (the board-array
// interface sets it); it overrides the three limits.
extern uint32_t FixedMoveTime;
void SetFixedMoveTime(uint32_t ms);

extern uint32_t StartTick;
extern uint32_t SoftLimit;      // tested after each iteration
extern uint32_t NormalLimit;    // tested inside the search
extern uint32_t ExtendedLimit;  // inside the search while the root is unstable
// The node count at which the search next reads the clock.
extern double NextTimeCheck;

// The millisecond clock the search reads; tests put a clock of their own here.
typedef uint32_t (*TickFunction)();
extern TickFunction SearchClock;

// The limits for a search that starts now, from the remaining time t and
// the increment: b = (t - 1000) / divisor (100 below one second) plus half
// the increment, x = max(t / 3, 100); below 100 all three limits are 100,
// else soft = min(b, x), normal = min(4b, x), extended = x.
void InitTimeBudget();
uint32_t ElapsedMs();
// The time check of a node: true when the search must end (it then sets
// SearchAborted). Reads the clock only when the node count has passed
// NextTimeCheck, then again about 50 ms later.
bool CheckTime();

// ---- Endgame database -----------------------------------------------------------

extern Tabelink* Database;    // the host's database object, or null
extern int DbMaxPieces;       // largest piece count the database answers, 0 without one
extern bool NoCapturesMarker; // the database holds positions without captures only
// The database value of the root position for Black [0] and White [1],
// each from that side's view (32000: no answer).
extern int RootDbResult[2];

// The database answer for the current position with that side to move:
// 10000 win, -10000 loss, 0 draw, 32000 no answer (also without a database).
int ProbeEgdbWhite();
int ProbeEgdbBlack();

// ---- Move ordering --------------------------------------------------------------

struct KillerMove {
    uint8_t from;
    uint8_t to;
};
// Two killers per ply, never cleared.
extern KillerMove Killers[kKillerPlies][2];

enum : int32_t {
    kRememberedKey = 2000000001,
    kPromotionKey = 2000000000,
    kKiller1Key = 1999999999,
    kKiller2Key = 1999999998,
    kSearchedKey = INT32_MIN,  // a move the node has taken already
};
enum : uint32_t { kHistoryAgeLimit = 900000000 };

// Adds one to the move's history counter; when it reaches the age limit
// every counter is shifted right by 8 (AgeHistory).
void AddHistory(const MoveRecord* move);
void AgeHistory();
// Capture keys: 3 per king and 1 per man taken, 2 more for a promotion.
void ScoreCaptures(MoveRecord* first, MoveRecord* end);
// Quiet-move keys: the remembered move of the last table probe, then a
// promotion, then killer 1 and killer 2 of this ply, else the history.
void SetOrderingKeys(MoveRecord* first, MoveRecord* end, int ply);
// The move not yet taken with the highest key (the earliest among equals),
// marked taken; null when none is left.
MoveRecord* PickBestMove(MoveRecord* first, MoveRecord* end);
// The move becomes killer 1 of the ply unless it already is (the old
// killer 1 becomes killer 2).
void StoreKiller(const MoveRecord* move, int ply);

// ---- Evaluation and node search -------------------------------------------------

// Material balance plus the piece-square tables.
int Evaluate();

// The node search of the English checkers build. depth is the remaining
// depth, ply the distance from the root (the root's children are ply 1).
// Fail-soft: the result may lie outside the window.
int AlphaBetaWhite(int depth, int ply, int alpha, int beta, bool pv, bool allowPrune);
int AlphaBetaBlack(int depth, int ply, int alpha, int beta, bool pv, bool allowPrune);

// ---- Move generation the searches use -------------------------------------------
// One place for the rules of the build, so that another rule set plugs in
// here.

template <bool White>
inline int GenCaptures() {
    if constexpr (kSettings.russianRules)
        return White ? GenWhiteCapturesRussian() : GenBlackCapturesRussian();
    else
        return White ? GenWhiteCaptures() : GenBlackCaptures();
}
template <bool White>
inline int GenQuietMoves() {
    if constexpr (kSettings.russianRules)
        return White ? GenWhiteMovesRussian() : GenBlackMovesRussian();
    else
        return White ? GenWhiteMoves() : GenBlackMoves();
}
template <bool White>
inline void MakeMoveOf(const MoveRecord* move, int searchPly) {
    if (White)
        MakeWhiteMove(move, searchPly);
    else
        MakeBlackMove(move, searchPly);
}
template <bool White>
inline void UnmakeMoveOf(const MoveRecord* move) {
    if (White)
        UnmakeWhiteMove(move);
    else
        UnmakeBlackMove(move);
}

// ---- Root search ----------------------------------------------------------------

// Iterations run while the depth index is below this (kMaxDepthIndex);
// tests and the benchmark lower it for searches of a fixed depth.
extern int MaxDepthIndex;

// The chosen move for the side to move (not made), or null when it has no
// move. The returned record lies in the MoveStack and stays readable until
// the next generation. Resets nothing of the MoveStack below its free
// pointer: the root's list starts there.
MoveRecord* SearchRootWhite();
MoveRecord* SearchRootBlack();
MoveRecord* SearchRoot();  // for the side to move

// Make the root move, search the reply below it, unmake; White-relative.
int RootMoveSearchWhite(int depthIndex, MoveRecord* move, int alpha, int beta, bool pv);
int RootMoveSearchBlack(int depthIndex, MoveRecord* move, int alpha, int beta, bool pv);

// Rotates each position p of the root list to hold the record at p + r,
// r drawn below the number of records from p to the end.
void ShuffleRootMoves(MoveRecord* first, MoveRecord* end);
// The move goes to first; the records between move up by one.
void MoveToFront(MoveRecord* move, MoveRecord* first);

// ---- Search reports -------------------------------------------------------------

extern SearchInfoCallback InfoCallback;      // numeric reports
extern SearchInfoExCallback InfoExCallback;  // text reports, preferred
// The board-array interface's report buffer and its size (null: none).
extern char* BoardArrayReport;
extern size_t BoardArrayReportSize;

// The record whose address goes to the text callback: the callback reads the
// line through the first field.
struct InfoTextRecord {
    char* line;
    char* second;
    char lineBuffer[kInfoLineSize];
    char secondBuffer[1];
};
extern InfoTextRecord* InfoText;
void AllocInfoText();

// Reports a search state: best move, score from the engine's view, shown
// depth, the number of the move being searched and the move count (0 when
// none) and the move being searched (or null). Nothing while a stop is
// wanted or the search is silent.
void ReportSearchInfo(const MoveRecord* best, int score, int depth, int moveNumber, int moveCount,
                      const MoveRecord* current);

// The predicted-line text to put before the best move while pondering
// (written by the engine calls); copies at most size - 1 characters.
void PredictedLineForReport(char* out, size_t size);

}  // namespace vorantex
