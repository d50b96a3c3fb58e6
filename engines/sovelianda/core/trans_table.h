// Position keys and the transposition table of the Sovelianda engine.
//
// Keys: one 64-bit key per cell and piece code and one for Black to move,
// drawn from the suite's shared generator (NextRandom), every key distinct
// from all others. New keys are drawn at every table allocation.
//
// Table: a prime number p of entries, sized from HashSizeMB; a position's
// bucket is the entry at keyLow AND (p - 1) and the one after it. The
// first entry keeps the deeper result; a shallower one goes to the second.
#pragma once

#include <stdint.h>

#include <atomic>

namespace sov {

enum : uint32_t {
    kStartupHashMB = 16,
    kMaxHashMB = 128,  // the largest table, from every source
};

struct SoveliandaTransEntry {
    uint32_t keyLow;
    uint32_t keyHigh;
    int16_t score;
    uint8_t depth;
    uint8_t bound;  // bit 0 upper bound, bit 1 lower bound, both exact
    uint8_t from;
    uint8_t to;
};

enum : uint8_t { kUpperBound = 1, kLowerBound = 2, kExact = 3 };

extern uint64_t CellKeys[45][17];
extern uint64_t SideKey;
// Atomic: "get hashsize" of the board-array interface reads them beside an
// engine-interface call that may be making the table anew.
extern std::atomic<uint32_t> HashSizeMB;
extern std::atomic<uint32_t> TableMask;
extern SoveliandaTransEntry* TransTable;  // null when none is allocated

uint64_t RandomKey64();  // two draws, the first in the high half
bool IsKeyUsed(uint64_t key);
uint64_t UniqueRandomKey();
void InitZobristKeys();

bool IsPrime(uint64_t n);
uint32_t PrimeAtMost(uint32_t n);
// The number of entries (a prime) of a table of the given size. Computed in
// 64 bits, so every size gives an answer at once.
uint32_t TableEntriesFor(uint64_t megabytes);
// The size a requested hash size becomes: above kMaxHashMB (negative
// numbers included) kMaxHashMB; 0 stays 0, which gives the smallest table
// (509 entries).
uint32_t ClampHashSize(long long requestedMB);

// New keys, then a new empty table of HashSizeMB (clamped to kMaxHashMB).
// When the memory cannot be had the size is halved until it can; when not
// even the smallest table can be had there is no table and the search runs
// without one.
void AllocateHashTable();
void FreeHashTable();

uint64_t PositionKey();
// The key after the move, from the key before it.
struct CountedMove;
uint64_t ChildKey(uint64_t key, const CountedMove& m);

void StoreTransposition(uint64_t key, int score, int depth, int alpha, int beta, int from, int to);
bool ProbeTransposition(uint64_t key, int depth, int& score, int& alpha, int& beta, int& from, int& to);

}  // namespace sov
