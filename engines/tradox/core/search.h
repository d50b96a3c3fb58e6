// The Tradox engine's search: the node search below the root (a negamax
// principal-variation search with quiescence, extensions, database probes,
// table cut-offs and move-ordering heuristics) and the root search with
// iterative deepening, aspiration windows, info lines and reports.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <atomic>

#include "board.h"
#include "board_array.h"
#include "engine_interface.h"

namespace tradox {

enum : int { kInfoTextSize = 256, kNoMoveScore = -10000 };

// What stops a search: the caller's flag (an atomic of the engine interface
// or a plain int of the board-array interface, read only), or the search's
// own time-out flag.
struct StopSource {
    const std::atomic<int>* atomicFlag = nullptr;
    const int* plainFlag = nullptr;
    // An analysis: the hand-over's stop (a board change waits for it).
    const std::atomic<int>* handOverFlag = nullptr;
};

extern uint32_t gNodeCounter;
extern int gRootIterationDepth;
extern MoveList gRootMoves;
extern PackedMove gRootBestMove;
extern HostMoveRecord gMoveRecord;
extern SearchInfoCallback gReportCallback;

// Test hook: the clock the search reads, in milliseconds (null: the
// process's wall clock again).
void SetClockForTests(double (*clockMs)());

// Test hook: when depthOfStop is not 0, the search times itself out after
// `nodes` nodes of the iteration of that depth (0 turns the hook off).
void SetStopHook(int depthOfStop, uint32_t nodes);

bool SearchStopped();

// Readies the node search for calls outside IterativeDeepening (tests,
// benchmark): clears the time-out, the node counter, the ordering tables
// and killers, and starts the clock with the given budget.
void PrepareNodeSearch(double budgetMs, int rootDepth);

int AlphaBeta(Board& b, int depth, int ext, int alpha, int beta, int side, int nodeType, bool noHashProbe,
              bool afterCapture);
int SearchRoot(Board& b, int alpha, int beta, int depth, int side, bool firstIteration);

// Searches, plays the chosen move on `b` and fills gMoveRecord. Returns
// the score from the mover's view, or kNoMoveScore (nothing played) when
// the side has no move. The info lines go to `info` (at most infoSize bytes
// with the NUL; may be null) and to standard output.
int IterativeDeepening(Board& b, int side, double budgetMs, char* info, size_t infoSize, StopSource stop);
// The depth of the last iteration the last search completed (0 for a
// single move) and whether that search was stopped.
int LastCompletedDepth();
bool LastSearchWasStopped();

void CollectPrincipalVariation(const Board& b, char* pv, size_t size, int side);

// The board-array move record.
void SquareToXY(int cell, int& x, int& y);
void FillHostMoveRecord(const PackedMove& m);

}  // namespace tradox
