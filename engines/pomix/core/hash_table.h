// Position keys, the transposition table with its marks of the game's
// positions, the history tables and the killer moves.
#pragma once

#include <stdint.h>

#include "board.h"

namespace pomix {

struct HashEntry {
    int32_t check1;
    int32_t check2;
    int8_t moveDepth;
    uint8_t age;
    uint8_t best;    // move-list index, 0 none
    uint8_t second;  // move-list index, 0 none
    int8_t scoreDepth;  // 100 marks a position of the game
    uint8_t bound;      // 0 exact, 1 lower, 255 upper
    int32_t score;
};

enum : uint8_t { kExact = 0, kLower = 1, kUpper = 255 };
enum { kGameMarkDepth = 100 };

extern int32_t HashKeys[3][4][32];
extern uint32_t TableSize;
extern uint8_t SearchAge;

// Sizes the table for a memory setting in MB (clamped to 32..512): the size
// is computed in 64 bits and halved while the allocation fails; 0 entries
// when nothing can be had (the table then keeps and answers nothing).
void SetHashSize(int mb);
// Entries wanted for a memory setting (before any halving).
uint32_t TableSizeFor(int mb);
// New keys (from the engine's generator, seeded from the clock unless a
// test fixed the seed), age 1, every entry zero.
void ClearTable();
void NextAge();
// Frees the table (the library is being unloaded or the engine exits).
void FreeTable();
// The most entries an allocation may take (tests of the fallback); 0 = no
// limit but the system's.
void SetAllocationCap(uint64_t entries);
// A fixed seed for the keys and the ordering noise (tests); 0 = the clock.
void SetFixedSeed(uint64_t seed);

void ComputeKeys(int32_t& k1, int32_t& k2, uint32_t& slot, int32_t* k3 = nullptr);
void ProbeMoves(int32_t k1, int32_t k2, uint32_t slot, int& best, int& second, int& moveDepth);
bool ProbeScore(int32_t k1, int32_t k2, uint32_t slot, int32_t alpha, int32_t beta, int pv, int32_t& score,
                int depth, int ply);
void StoreMove(int32_t k1, int32_t k2, uint32_t slot, int move, int depth);
void StoreScore(int32_t k1, int32_t k2, uint32_t slot, int depth, uint8_t bound, int32_t score, int ply);
void MarkGamePosition();
// The entry at a slot (tests and diagnostics); null without a table.
const HashEntry* EntryAt(uint32_t slot);

// History.
void HistoryGood(const MoveRecord& m, int depth);
void HistoryTried(const MoveRecord& m, int depth);
uint32_t HistoryScore(const MoveRecord& m);
void ResetHistory();
uint32_t TriedCount(const MoveRecord& m);

// Killers by ply: from cell, to cell, piece code before the move.
struct Killer {
    uint8_t from, to, before;
};
extern Killer Killer1[kPlies];
extern Killer Killer2[kPlies];
void ClearKillers(int ply);
bool IsKiller(const Killer& k, const MoveRecord& m);

}  // namespace pomix
