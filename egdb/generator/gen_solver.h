// The retrograde solver of one material split and its colour twin, and the
// verification pass that checks every position of the pair against its
// successors.
#pragma once

#include <stdint.h>

// Global state of the solver.
extern int SolverWk, SolverBk, SolverWm, SolverBm;  // the split, side to move first
extern int Iteration;                               // pass number, from 1
extern uint64_t Resolved;                           // positions given a value by this solve
extern bool Changed;                                // the last pass resolved a position
extern bool VerifyFlag;                             // set while the verification pass runs

// Threads a pass may use (the machine's cores unless set otherwise); a pair
// whose tables are small always runs on one thread.
extern int GeneratorThreads;
// Pairs with fewer positions than this (both tables) run on one thread.
extern uint64_t ParallelMinPositions;

enum SolveResult {
    SolveOk = 0,
    SolveMissingTable = 1,  // a successor's table was missing (internal error, reported)
    SolveOutOfMemory = 2,   // working memory could not be had (reported)
};

// Solves the pair in place: both tables are in their DatabaseTable slots, the
// positions to find holding 3. total is 4 * ceil(P / 4) of one table, used in
// the progress line only (doubled here for a pair of two tables). Passes run
// until one resolves nothing; positions still 3 then are draws (the caller
// writes them as 0).
SolveResult SolvePair(int wk, int bk, int wm, int bm, uint64_t total);

// Checks every position of the pair (tables final, no 3 left) against its
// successors, printing the board and a message for each that disagrees.
// Returns the number of disagreements.
int64_t VerifyPair(int wk, int bk, int wm, int bm);

// The forward step's verdict for the current board (white to move) from its
// successors' values: DbWin, DbDraw, DbLoss or DbUnknown. firstPass tries
// captures first; later passes only non-capturing moves. *noMove tells that
// white had no move at all. *missing is set when a successor's table is
// missing (the verdict is then DbUnknown).
int ResolvePosition(bool firstPass, bool* noMove, bool* missing);

// Checks the current board (white to move) against its successors and prints
// any disagreement; returns false when it reported one.
bool VerifyPosition();
