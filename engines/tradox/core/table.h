// Position keys and the transposition table of the Tradox engine.
//
// Keys are drawn afresh at every set-up from a private generator of 15-bit
// numbers seeded with the calendar time, so they differ from run to run;
// nothing keyed by them leaves the process. The table is a power-of-two
// array of 16-byte entries probed in buckets of four.
#pragma once

#include <stdint.h>

#include <atomic>

#include "board.h"

namespace tradox {

extern uint64_t gKeyTable[47][17];
extern uint64_t gSideKey;
extern uint64_t gPositionKey;

struct TransEntry {
    uint32_t check;
    int16_t score;
    int8_t depth;
    uint8_t flags;
    int8_t from;
    int8_t to;
    uint8_t spare[2];
    uint32_t age;
};
static_assert(sizeof(TransEntry) == 16, "a table entry is 16 bytes");

enum : int { kBoundUpper = 1, kBoundLower = 2, kBoundExact = 3, kNoMoveCell = -127 };
enum : int { kDefaultHashMB = 8, kMaxHashMB = 4095, kMinTableEntries = 1024 };

// The table size of the next allocation; "set hashsize" of the board-array
// interface may change it from another thread.
extern std::atomic<int> gHashSizeMB;
extern uint32_t gSearchStamp;

// The private generator: 0..32767 from each call.
void SeedKeyGenerator(uint32_t seed);
int NextKeyDraw();

uint64_t RandomKey64();
bool IsKeyUnique(uint64_t key);
uint64_t UniqueRandomKey();
// Fills the key table from the generator seeded with `seed`.
void InitZobristKeysWithSeed(uint32_t seed);
// Seeds with the calendar time in seconds.
void InitZobristKeys();
uint64_t PositionKey(const Board& b, int side);

// Allocates a zeroed table for `megabytes` (clamped to 1..kMaxHashMB; the
// entries take the largest power of two of bytes not above the size asked
// for). When the allocation fails the size is halved until it succeeds or
// falls below kMinTableEntries; false when no table could be had.
bool AllocateHashTable(int64_t megabytes);
void FreeHashTable();
bool HasHashTable();
uint64_t TableEntries();  // 0 without a table
uint64_t EntriesForMegabytes(int64_t megabytes);  // the count AllocateHashTable aims at

// Probe and store with the current gPositionKey.
bool ProbeTransposition(int depth, int& score, int alpha, int beta, int& from, int& to, int& probeFlag,
                        bool exactNotAllowed);
void StoreTransposition(int score, int depth, int alpha, int beta, int from, int to);
// The hit of the bucket for a key (the last matching entry), or null.
const TransEntry* FindEntry(uint64_t key);

}  // namespace tradox
