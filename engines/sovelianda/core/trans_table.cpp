/*
 * Draws the position keys, sizes and allocates the transposition table, and reads and writes its
 * entries. AllocateHashTable redraws every key before making a new zeroed table, so no entry
 * stored under old keys survives. PositionKey builds a key from the board and ChildKey updates it
 * move by move, both from the same CellKeys. A bucket is the entry at keyLow & TableMask and the
 * next one; the four spare entries of the allocation keep that second entry inside the array.
 */
#include "trans_table.h"

#include <stdlib.h>
#include <string.h>

#include "board.h"
#include "next_random.h"

namespace sov {

// Indexed by cell and piece code.
uint64_t CellKeys[45][17];
uint64_t SideKey = 0;
std::atomic<uint32_t> HashSizeMB{kStartupHashMB};
std::atomic<uint32_t> TableMask{0};
SoveliandaTransEntry* TransTable = nullptr;

uint64_t RandomKey64() {
    const uint64_t high = NextRandom();
    const uint64_t low = NextRandom();
    return high << 32 | low;
}

// Scans all 765 cell keys. During InitZobristKeys, cells not yet redrawn still hold their previous
// keys, so a new key also differs from those.
bool IsKeyUsed(uint64_t key) {
    for (int c = 0; c < 45; ++c)
        for (int code = 0; code < 17; ++code)
            if (CellKeys[c][code] == key) return true;
    return false;
}

uint64_t UniqueRandomKey() {
    uint64_t key;
    do key = RandomKey64();
    while (IsKeyUsed(key));
    return key;
}

// Cells are drawn first and SideKey last, each checked against the cell table.
void InitZobristKeys() {
    for (int c = 0; c < 45; ++c)
        for (int code = 0; code < 17; ++code) CellKeys[c][code] = UniqueRandomKey();
    SideKey = UniqueRandomKey();
}

// Uses trial division by odd numbers up to the square root; 1 and 3 are answered directly and even
// numbers are rejected.
bool IsPrime(uint64_t n) {
    if (n == 1 || n == 3) return true;
    if (n % 2 == 0) return false;
    for (uint64_t d = 3; d * d <= n; d += 2)
        if (n % d == 0) return false;
    return true;
}

// Steps down through odd numbers: 512 starts at 511 and stops at 509.
uint32_t PrimeAtMost(uint32_t n) {
    uint32_t p = n % 2 ? n : n - 1;
    while (p > 1 && !IsPrime(p)) p -= 2;
    return p;
}

// The loop leaves n as the first power of two with 16n above the byte count, so n/2 entries fill
// about bytes/16. For 16 MB, n is 2,097,152 and the result is the largest prime not above
// 1,048,576. Only 0 MB stays at 1024, giving 509. The clamp at 2^20 MB keeps the shift within 64
// bits.
uint32_t TableEntriesFor(uint64_t megabytes) {
    if (megabytes > (1ull << 20)) megabytes = 1ull << 20;
    const uint64_t bytes = megabytes << 20;
    uint64_t n = 1024;
    if (bytes >= 16384) {
        n *= 2;
        while (16 * n <= bytes && n < (1ull << 40)) n *= 2;
    }
    if (n / 2 > 0x80000000ull) n = 0x100000000ull;  // beyond any size the clamp lets through
    return PrimeAtMost(static_cast<uint32_t>(n / 2));
}

uint32_t ClampHashSize(long long requestedMB) {
    if (requestedMB < 0 || requestedMB > kMaxHashMB) return kMaxHashMB;
    return static_cast<uint32_t>(requestedMB);
}

void FreeHashTable() {
    free(TransTable);
    TransTable = nullptr;
    TableMask = 0;
}

// Tries HashSizeMB, then half of it after each failed calloc: 128, 64, ..., 1, and finally 0 MB.
void AllocateHashTable() {
    InitZobristKeys();
    FreeHashTable();
    if (HashSizeMB > kMaxHashMB) HashSizeMB = kMaxHashMB;
    for (uint64_t mb = HashSizeMB;; mb /= 2) {
        const uint32_t p = TableEntriesFor(mb);
        TransTable = static_cast<SoveliandaTransEntry*>(calloc(static_cast<size_t>(p) + 4, sizeof(SoveliandaTransEntry)));
        if (TransTable) {
            TableMask = p - 1;
            return;
        }
        if (mb == 0) return;  // not even the smallest table
    }
}

uint64_t PositionKey() {
    uint64_t key = 0;
    for (int c = 5; c <= 39; ++c)
        if (IsPlayable(c) && Board[c] != kEmpty) key ^= CellKeys[c][Board[c]];
    if (SideColour == kBlack) key ^= SideKey;
    return key;
}

// XORs out the mover at its origin with its old code and in at the destination with its new code,
// so crowning swaps codes. It flips the side and removes each captured piece, whose captured[k]
// holds the cell in the low byte and the code above it.
uint64_t ChildKey(uint64_t key, const CountedMove& m) {
    key ^= CellKeys[m.FromCell()][m.FromCode()] ^ CellKeys[m.ToCell()][m.ToCode()] ^ SideKey;
    for (int k = 0; k < m.Captures(); ++k) key ^= CellKeys[m.captured[k] & 0xFF][m.captured[k] >> 8];
    return key;
}

// Depth 1 and below is never stored. A result shallower than the first entry goes to the second
// entry. Otherwise a used first entry (nonzero bound, since calloc leaves unused ones 0) moves to
// the second, and the new result takes the first.
void StoreTransposition(uint64_t key, int score, int depth, int alpha, int beta, int from, int to) {
    if (depth <= 1 || !TransTable) return;
    const uint32_t keyLow = static_cast<uint32_t>(key);
    SoveliandaTransEntry* first = &TransTable[keyLow & TableMask.load(std::memory_order_relaxed)];
    SoveliandaTransEntry* e = first;
    if (depth < first->depth) {
        e = first + 1;
    } else if (first->bound != 0) {
        first[1] = *first;
    }
    e->keyLow = keyLow;
    e->keyHigh = static_cast<uint32_t>(key >> 32);
    e->score = static_cast<int16_t>(score);
    e->depth = static_cast<uint8_t>(depth > 255 ? 255 : depth);
    e->from = static_cast<uint8_t>(from);
    e->to = static_cast<uint8_t>(to);
    e->bound = score <= alpha ? kUpperBound : score >= beta ? kLowerBound : kExact;
}

bool ProbeTransposition(uint64_t key, int depth, int& score, int& alpha, int& beta, int& from, int& to) {
    if (!TransTable) return false;
    const uint32_t keyLow = static_cast<uint32_t>(key), keyHigh = static_cast<uint32_t>(key >> 32);
    SoveliandaTransEntry* bucket = &TransTable[keyLow & TableMask.load(std::memory_order_relaxed)];
    const SoveliandaTransEntry* e = nullptr;
    for (int k = 0; k < 2 && !e; ++k)
        if (bucket[k].keyLow == keyLow && bucket[k].keyHigh == keyHigh) e = &bucket[k];
    if (!e) return false;
    // An entry shallower than the depth asked for only supplies its move.
    if (depth > e->depth) {
        from = e->from;
        to = e->to;
        return false;
    }
    int s = e->score;
    // Scores beyond plus or minus 32511 come back one nearer zero: a stored 32690 is read as
    // 32689.
    if (s > 32511) --s;
    if (s < -32511) ++s;
    if (e->bound == kExact) {
        score = s;
        return true;
    }
    if (e->bound == kLowerBound) {
        if (s >= beta) {
            score = s;
            return true;
        }
        // A bound that does not cut narrows the caller's window through the references and still
        // gives the stored move.
        if (alpha < s) alpha = s;
    } else if (e->bound == kUpperBound) {
        if (s <= alpha) {
            score = s;
            return true;
        }
        if (s < beta) beta = s;
    }
    from = e->from;
    to = e->to;
    return false;
}

}  // namespace sov
