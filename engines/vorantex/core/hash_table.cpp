#include "hash_table.h"

#include <stdio.h>
#include <stdlib.h>

#include "engine_board.h"
#include "learning_book.h"
#include "next_random.h"
#include "table_allocation.h"

namespace vorantex {

uint64_t WhiteManKey[kBoardCells];
uint64_t WhiteKingKey[kBoardCells];
uint64_t BlackManKey[kBoardCells];
uint64_t BlackKingKey[kBoardCells];
uint64_t SideKey;

namespace {

bool gKeysDrawn = false;

// The table used when nothing larger can be had, and before the first
// allocation: the engine never probes through a null pointer.
HashEntry gFallbackTable[kMinHashEntries];

void* AllocateZeroed(size_t bytes) { return calloc(bytes, 1); }

}  // namespace

HashEntry* HashTable = gFallbackTable;
std::atomic<uint32_t> HashMask{kMinHashEntries - 1};
HashAllocFunction HashAllocate = AllocateZeroed;
uint8_t RememberedFrom = 0;
uint8_t RememberedTo = 0;

// ---- Keys -------------------------------------------------------------------

void DrawZobristKeys() {
    if (gKeysDrawn) return;
    gKeysDrawn = true;
    // The keys are the first numbers of the generator's sequence.
    SeedRandomGenerator();
    for (int c = 0; c < kBoardCells; ++c) {
        WhiteManKey[c] = NextRandom64();
        BlackManKey[c] = NextRandom64();
        WhiteKingKey[c] = NextRandom64();
        BlackKingKey[c] = NextRandom64();
    }
    CheckAllZobristKeys(WhiteManKey);
    CheckAllZobristKeys(WhiteKingKey);
    CheckAllZobristKeys(BlackManKey);
    CheckAllZobristKeys(BlackKingKey);
    SideKey = NextRandom64();
}

int CheckAllZobristKeys(const uint64_t* table) {
    return CheckZobristKeys(table, WhiteManKey) + CheckZobristKeys(table, WhiteKingKey) +
           CheckZobristKeys(table, BlackManKey) + CheckZobristKeys(table, BlackKingKey);
}

// Compares the XOR of every pair i < j of tableA with the XOR of every pair
// k < l of tableB. Equal XORs of two different tables, or of two pairs of one
// table that share no index position (i != k and j != l), would let two
// positions that differ by two pieces share a key.
int CheckZobristKeys(const uint64_t* tableA, const uint64_t* tableB) {
    const bool same = tableA == tableB;
    int errors = 0;
    for (int i = 0; i < kBoardCells; ++i) {
        for (int j = i + 1; j < kBoardCells; ++j) {
            const uint64_t a = tableA[i] ^ tableA[j];
            for (int k = 0; k < kBoardCells; ++k) {
                for (int l = k + 1; l < kBoardCells; ++l) {
                    if (a != (tableB[k] ^ tableB[l])) continue;
                    if (!same || (i != k && j != l)) {
                        puts("error");
                        ++errors;
                    }
                }
            }
        }
    }
    return errors;
}

// ---- Table ------------------------------------------------------------------

uint32_t HashEntriesFor(int memoryMB) {
    if (memoryMB <= 0) return kMinHashEntries;
    if (memoryMB > kMaxHashMB) memoryMB = kMaxHashMB;
    // 65536 entries make one MiB; take the largest power of two of MiB that
    // fits the limit.
    uint32_t entries = 65536;
    while (static_cast<uint64_t>(entries) * 2 / 65536 <= static_cast<uint64_t>(memoryMB)) entries *= 2;
    return entries;
}

uint32_t AllocateHashTable(int memoryMB) {
    FreeHashTable();
    const engine_common::TableBlock block =
        engine_common::AllocateHalving(HashEntriesFor(memoryMB), kMinHashEntries, sizeof(HashEntry), 0, 0, HashAllocate);
    if (block.memory) {
        HashTable = static_cast<HashEntry*>(block.memory);
        HashMask = static_cast<uint32_t>(block.entries - 1);
        return static_cast<uint32_t>(block.entries);
    }
    // Nothing could be had: the fixed table serves.
    for (HashEntry& e : gFallbackTable) e = HashEntry{};
    HashTable = gFallbackTable;
    HashMask = kMinHashEntries - 1;
    return kMinHashEntries;
}

void ClearHashTable() {
    // The whole entry is cleared, flags included: an emptied slot must not
    // stay locked against stores.
    HashEntry empty{};
    empty.depth = kEmptyDepth;
    const uint32_t n = HashEntries();
    for (uint32_t i = 0; i < n; ++i) HashTable[i] = empty;
}

void FreeHashTable() {
    if (HashTable != gFallbackTable) free(HashTable);
    HashTable = gFallbackTable;
    HashMask = kMinHashEntries - 1;
}

void InitEngineTables(int memoryMB) {
    AllocateHashTable(memoryMB);
    DrawZobristKeys();
    ReadLearningFile();
}

// ---- Probe and store --------------------------------------------------------

bool ProbeHash(int depth, int& alpha, int& beta, int ply, bool pv) {
    const HashEntry& e = HashSlot(PositionKey);
    if (EntryKey(e) != PositionKey) {
        RememberedFrom = 0;
        return false;
    }
    RememberedFrom = e.from;
    RememberedTo = e.to;
    if (pv || e.depth < depth) return true;
    int s = e.score;
    if (s > 4000)
        s -= ply;
    else if (s < -4000)
        s += ply;
    if (e.flags & HashExact) {
        alpha = beta = s;
    } else if (e.flags & HashUpper) {
        if (s < beta) {
            if (s < alpha) alpha = s;
            beta = s;
        }
    } else if (e.flags & HashLower) {
        if (s > alpha) {
            if (s > beta) beta = s;
            alpha = s;
        }
    }
    return true;
}

void StoreHash(int depth, int score, int flags, int ply, int from, int to) {
    if (score > 4000) {
        score += ply;
        if (score >= 10000) return;
    } else if (score < -4000) {
        score -= ply;
        if (score <= -10000) return;
    }
    HashEntry& e = HashSlot(PositionKey);
    if (e.flags & HashLocked) return;
    e.keyLow = static_cast<uint32_t>(PositionKey);
    e.keyHigh = static_cast<uint32_t>(PositionKey >> 32);
    e.depth = static_cast<uint8_t>(depth < 0 ? 0 : depth > 255 ? 255 : depth);
    e.score = static_cast<int16_t>(score);
    e.flags = static_cast<uint8_t>(flags);
    e.from = static_cast<uint8_t>(from);
    e.to = static_cast<uint8_t>(to);
}

}  // namespace vorantex
