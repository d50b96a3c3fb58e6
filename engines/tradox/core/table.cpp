// Keys and transposition table.
#include "table.h"

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <new>
#include <unordered_map>

#include "table_allocation.h"

namespace tradox {

// One key per cell index and piece code. PositionKey reads only cells 5 to 40 and codes 1 to 16,
// so row 0 is free for the side key taken at the end of InitZobristKeysWithSeed.
uint64_t gKeyTable[47][17];
uint64_t gSideKey = 0;
uint64_t gPositionKey = 0;
std::atomic<int> gHashSizeMB{kDefaultHashMB};
// StoreTransposition writes this stamp into each entry's age. When it must evict, it prefers an
// entry whose age differs from it.
uint32_t gSearchStamp = 0;

namespace {

// Stays 1 until SeedKeyGenerator runs, so draws made before seeding are the same in every run.
uint32_t gGeneratorState = 1;
TransEntry* gTable = nullptr;
uint64_t gEntries = 0;
// Equal to gEntries - 1. A bucket's first entry is the low 32 bits of a key ANDed with it. Both
// are 0 while there is no table.
uint64_t gMask = 0;

}  // namespace

void SeedKeyGenerator(uint32_t seed) { gGeneratorState = seed; }

int NextKeyDraw() {
    // This is a linear congruential step that wraps modulo 2^32. Bits 16 to 30 of the state are
    // returned, which gives 0..32767.
    gGeneratorState = gGeneratorState * 214013u + 2531011u;
    return static_cast<int>((gGeneratorState >> 16) & 0x7FFF);
}

uint64_t RandomKey64() {
    const uint64_t r1 = NextKeyDraw(), r2 = NextKeyDraw(), r3 = NextKeyDraw(), r4 = NextKeyDraw(),
                   r5 = NextKeyDraw();
    // Five 15-bit draws at shifts of 0, 15, 30, 45 and 60 fill 64 bits. Only the low 4 bits of the
    // fifth draw survive, as bits 60 to 63.
    return r1 ^ (r2 << 15) ^ (r3 << 30) ^ (r4 << 45) ^ (r5 << 60);
}

// Compares against all 47 * 17 = 799 slots, including slots not yet drawn.
bool IsKeyUnique(uint64_t key) {
    for (const auto& row : gKeyTable)
        for (uint64_t k : row)
            if (k == key) return false;
    return true;
}

// Redraws until the key is not already in the table. There is no limit on the number of tries.
uint64_t UniqueRandomKey() {
    for (;;) {
        const uint64_t key = RandomKey64();
        if (IsKeyUnique(key)) return key;
    }
}

void InitZobristKeysWithSeed(uint32_t seed) {
    SeedKeyGenerator(seed);
    // The table as it stands (keys not yet redrawn included), counted by
    // value: the same test as IsKeyUnique without a scan per draw.
    std::unordered_map<uint64_t, int> present;
    present.reserve(2048);
    // Before any draw, a fresh table holds 799 zeros, so present[0] = 799. A draw of 0 is then
    // refused until every zero has been replaced.
    for (const auto& row : gKeyTable)
        for (uint64_t k : row) ++present[k];
    for (auto& row : gKeyTable)
        for (uint64_t& k : row) {
            uint64_t key;
            do key = RandomKey64();
            while (present.count(key));
            // The replaced value's count drops before the slot is overwritten. A value therefore
            // stays refused only while some slot still holds it.
            if (--present[k] == 0) present.erase(k);
            k = key;
            ++present[key];
        }
    // Cell 0 is never read by PositionKey's loop. Reusing it keeps the side key distinct from
    // every piece key that a position can XOR in.
    gSideKey = gKeyTable[0][0];
}

void InitZobristKeys() { InitZobristKeysWithSeed(static_cast<uint32_t>(time(nullptr))); }

uint64_t PositionKey(const Board& b, int side) {
    uint64_t key = 0;
    for (int c = 5; c <= 40; ++c) {
        const int v = b.cell[c];
        if (v != kEmpty && v != kOffBoard && v > 0 && v < 17) key ^= gKeyTable[c][v];
    }
    // With XOR, the same position gives different keys for White and Black to move.
    if (side == kBlack) key ^= gSideKey;
    return key;
}

// For 5 MB (5242880 bytes) the loop stops at 8388608, giving 262144 entries of 16 bytes, which is
// 4 MB. An exact power such as 8 MB goes to 16 MB, giving 524288 entries, which is 8 MB.
uint64_t EntriesForMegabytes(int64_t megabytes) {
    if (megabytes < 1) megabytes = 1;
    if (megabytes > kMaxHashMB) megabytes = kMaxHashMB;
    const uint64_t bytes = static_cast<uint64_t>(megabytes) << 20;
    uint64_t b = 1;
    while (b <= bytes) b <<= 1;  // the least power of two above the size
    return b / 32;
}

void FreeHashTable() {
    free(gTable);
    gTable = nullptr;
    gEntries = 0;
    gMask = 0;
}

bool AllocateHashTable(int64_t megabytes) {
    // Freeing first means a failed allocation leaves no table. Probe and store then return early.
    FreeHashTable();
    // Room for the three entries a bucket reaches past the last index, and
    // two spare bytes.
    const engine_common::TableBlock block = engine_common::AllocateHalving(
        EntriesForMegabytes(megabytes), kMinTableEntries, sizeof(TransEntry), 3, 2);
    if (!block.memory) return false;
    gTable = static_cast<TransEntry*>(block.memory);
    gEntries = block.entries;
    gMask = block.entries - 1;
    return true;
}

bool HasHashTable() { return gTable != nullptr; }
uint64_t TableEntries() { return gEntries; }

const TransEntry* FindEntry(uint64_t key) {
    if (!gTable) return nullptr;
    const TransEntry* bucket = gTable + (static_cast<uint32_t>(key) & gMask);
    // The check is the key's high 32 bits. The bucket reads up to three entries past the masked
    // index.
    const uint32_t check = static_cast<uint32_t>(key >> 32);
    const TransEntry* hit = nullptr;
    for (int i = 0; i < 4; ++i)
        if (bucket[i].check == check) hit = &bucket[i];
    return hit;
}

bool ProbeTransposition(int depth, int& score, int alpha, int beta, int& from, int& to, int& probeFlag,
                        bool exactNotAllowed) {
    const TransEntry* e = FindEntry(gPositionKey);
    if (!e) return false;
    from = e->from;
    to = e->to;
    const int bound = e->flags & 3;
    // probeFlag is cleared when an upper bound below beta is at most 3 plies shallower than asked.
    // This happens before the depth test. With depth 6 and an entry of depth 4, the flag is
    // cleared but no cut-off follows.
    if (bound == kBoundUpper && e->depth >= depth - 3 && e->score < beta) probeFlag = 0;
    if (depth > e->depth) return false;
    switch (bound) {
        case kBoundExact:
            if (exactNotAllowed) return false;
            score = e->score;
            return true;
        case kBoundLower:
            if (e->score >= beta) {
                score = e->score;
                return true;
            }
            return false;
        case kBoundUpper:
            if (e->score <= alpha) {
                score = e->score;
                return true;
            }
            return false;
        // A zeroed entry has bound 0 and ends here.
        default:
            return false;
    }
}

void StoreTransposition(int score, int depth, int alpha, int beta, int from, int to) {
    if (!gTable) return;
    TransEntry* bucket = gTable + (static_cast<uint32_t>(gPositionKey) & gMask);
    const uint32_t check = static_cast<uint32_t>(gPositionKey >> 32);
    TransEntry* e = nullptr;
    for (int i = 0; i < 4; ++i)
        if (bucket[i].check == check) e = &bucket[i];  // the entry a probe reads
    if (e) {
        // When no move is given, the move already stored is kept.
        if (from == kNoMoveCell && to == kNoMoveCell) {
            from = e->from;
            to = e->to;
        }
    } else {
        // The victim is an entry from another search before one from this search. Within the same
        // group it is the shallowest, and ties keep the earlier index.
        e = &bucket[0];
        for (int i = 1; i < 4; ++i) {
            TransEntry* c = &bucket[i];
            const bool eOld = e->age != gSearchStamp, cOld = c->age != gSearchStamp;
            if (cOld != eOld) {
                if (cOld) e = c;
            } else if (c->depth < e->depth) {
                e = c;
            }
        }
    }
    e->check = check;
    e->score = static_cast<int16_t>(score);
    e->depth = static_cast<int8_t>(depth);
    e->from = static_cast<int8_t>(from);
    e->to = static_cast<int8_t>(to);
    e->age = gSearchStamp;
    // Same rule as the probe: score >= beta is a lower bound, a score inside the window is exact,
    // and anything else is an upper bound. The score is cut to 16 bits and the depth to 8.
    const int bound = score >= beta ? kBoundLower : (score > alpha ? kBoundExact : kBoundUpper);
    e->flags = static_cast<uint8_t>((e->flags & ~3) | bound);
}

}  // namespace tradox
