// Position keys and the transposition table.
//
// The keys are the first numbers the shared generator gives after loading,
// so a position has the same key in every run; the learning file and the
// opening book rely on that.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <atomic>

#include "board_model.h"

namespace vorantex {

// ---- Keys -------------------------------------------------------------------

// ZobristKeySet: one key per cell (off-board cells included, never used) for
// each kind of piece, and the side key, applied when White is to move.
extern uint64_t WhiteManKey[kBoardCells];
extern uint64_t WhiteKingKey[kBoardCells];
extern uint64_t BlackManKey[kBoardCells];
extern uint64_t BlackKingKey[kBoardCells];
extern uint64_t SideKey;

// Draws the key set from the start of the generator's sequence (the
// generator is seeded afresh first), checks it and draws the side key. The
// keys are drawn once per loaded library; later calls keep them.
void DrawZobristKeys();
// Writes "error" to standard output for every pair of pairs of keys whose
// XORs coincide (see the .cpp). Returns the number of such lines.
int CheckAllZobristKeys(const uint64_t* table);
int CheckZobristKeys(const uint64_t* tableA, const uint64_t* tableB);

// ---- Transposition table ----------------------------------------------------

enum HashFlag : uint8_t { HashExact = 1, HashUpper = 2, HashLower = 4, HashLocked = 8 };
enum : uint8_t { kEmptyDepth = 157 };  // depth byte of an empty entry

struct HashEntry {
    uint32_t keyLow;
    uint32_t keyHigh;
    uint8_t depth;
    uint8_t unused1;
    int16_t score;  // White-relative; decisive scores corrected by ply
    uint8_t flags;  // HashFlag bits
    uint8_t from;   // cell of the remembered move, 0 none
    uint8_t to;
    uint8_t unused2;
};
static_assert(sizeof(HashEntry) == 16, "a HashEntry is a 16-byte record");

inline uint64_t EntryKey(const HashEntry& e) { return e.keyLow | (static_cast<uint64_t>(e.keyHigh) << 32); }

extern HashEntry* HashTable;  // never null
// Entries - 1. Atomic: "get hashsize" of the board-array interface reads it
// beside an engine-interface call that may be making the table anew.
extern std::atomic<uint32_t> HashMask;
inline uint32_t HashEntries() { return HashMask.load(std::memory_order_relaxed) + 1; }
inline HashEntry& HashSlot(uint64_t key) {
    return HashTable[static_cast<uint32_t>(key) & HashMask.load(std::memory_order_relaxed)];
}

enum : int {
    kMaxHashMB = 2047,              // larger limits are clamped: a 1 GiB table at most
    kMinHashEntries = 32768,        // 512 KiB, also the size for a limit of 0
};

// The table size for a memory limit in MiB: the largest power of two n with
// 16 n bytes <= memoryMB MiB, with limits clamped to 0..kMaxHashMB, and
// kMinHashEntries for a limit of 0 or less.
uint32_t HashEntriesFor(int memoryMB);

// How the table's memory is obtained: returns zero-filled memory of the
// given size or null. Tests replace it to simulate a machine without memory.
typedef void* (*HashAllocFunction)(size_t bytes);
extern HashAllocFunction HashAllocate;

// Frees the old table and allocates one sized for memoryMB, filled with zero
// bytes. When the allocation fails the size is halved until it succeeds; at
// the smallest size a fixed table is used, so the table is never null.
// Returns the number of entries.
uint32_t AllocateHashTable(int memoryMB);
// Marks every entry empty: both key words 0, depth kEmptyDepth, no flags.
void ClearHashTable();
// Releases the table; the small fixed table takes its place.
void FreeHashTable();

// Sizes and allocates the table, draws the keys and reads the learning file.
void InitEngineTables(int memoryMB);

// The move remembered by the last probe (cells; from 0 means none).
extern uint8_t RememberedFrom;
extern uint8_t RememberedTo;

// Probes the entry of the current position key. When the key is there, the
// entry's move becomes the remembered move, and at a node that is not a
// principal-variation node, when the entry's depth is at least depth, its
// score (corrected by ply) narrows alpha and beta. Returns true when the key
// was found.
bool ProbeHash(int depth, int& alpha, int& beta, int ply, bool pv);
// Stores the current position key with depth, score, flags and move, unless
// the slot holds a locked entry or the corrected score reaches +-10000.
void StoreHash(int depth, int score, int flags, int ply, int from, int to);

}  // namespace vorantex
