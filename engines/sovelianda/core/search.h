// The Sovelianda engine's search: iterative deepening with aspiration
// windows over a negamax alpha-beta search with database probes, a
// transposition table, move ordering by table move, crowning, killers and
// history, extensions of forced positions, pruning by material margins and a
// shallow test of the first moves, late-move reductions, and captures played
// out past the horizon.
//
// Scores are from the side to move's view. A side without moves at ply p
// scores p - 32767; a database win at ply p scores 32700 - p, a loss
// p - 32700; beyond +-32512 a score is decided.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <atomic>

#include "board.h"
#include "engine_interface.h"

namespace sov {

enum : int { kInfinity = 32767, kDecided = 32512, kReportTextSize = 256 };

// The stop request the search polls at every node: the engine's own flag, or
// an outside host's int (read atomically, never written).
void SetStopFlag(std::atomic<int>* own);
void SetStopFlag(int* outside);
// An analysis also stops on the analysis hand-over's flag (a board change
// waits for it); null for every other search.
void SetHandOverStop(const std::atomic<int>* handOver);
bool StopRequested();
// Test hook: the clock the search reads, in milliseconds (null: the
// process's wall clock again).
void SetClockForTests(long (*clockMs)());

extern uint32_t SearchNodes;
extern int RootDbResult[2];
extern CountedMove BestMove;
extern bool BestMoveValid;  // false when the searched position had no move
extern SearchInfoCallback SearchReport;  // the host's numeric report, or null
extern int LastSearchDepth;              // the depth the last search reported

// Searches the current position for about limitMs milliseconds: it stops
// after an iteration once 0.7 of the limit has passed, when the stop flag is
// set, at a decided score or at depth 254, and breaks off an iteration that
// runs past the whole limit. Leaves the chosen move in BestMove (a move of
// this position, BestMoveValid false when there is none) and the report
// line in info (at most infoSize bytes). Returns the score.
int IterativeDeepening(double limitMs, char* info, size_t infoSize);

int AlphaBeta(uint64_t key, int depth, int alpha, int beta, int pv);
void SortMoves(MoveList& moves, int lo, int hi);

// Killers and history, for the tests.
void ClearOrderingTables();

}  // namespace sov
