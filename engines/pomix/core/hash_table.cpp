/*
 * Builds three 32-bit XOR keys for each position from random per-square piece codes: two verify a
 * table entry and the third picks its slot. Each slot keeps up to two move-list indices with a
 * move depth, a bounded score with its own depth, and the age of the search that last touched it.
 * Game positions are stored at depth 100 as exact draws, so searches score a return to them as a
 * draw. SetHashSize sizes the table and ClearTable draws new keys and zeroes it. ComputeKeys gives
 * the keys and slot that every probe or store takes, and the history counts and killer moves for
 * move ordering live alongside.
 */
#include "hash_table.h"

#include <stdlib.h>
#include <string.h>

#include <chrono>

namespace pomix {

// Each key is ((r1 + 1) << 16) ^ (r2 + 1) with r1 and r2 in 0..65533, so both 16-bit halves are
// nonzero and no key is zero.
int32_t HashKeys[3][4][32];
uint32_t TableSize = 0;
// Runs 1..254 and wraps to 1, never 0, so a zeroed entry (age 0) never counts as touched by the
// current search.
uint8_t SearchAge = 1;
// Killer1 holds the latest quiet cutoff move of each ply; Killer2 holds the one it displaced.
Killer Killer1[kPlies];
Killer Killer2[kPlies];

namespace {

// TableSize + 1 zeroed entries, or null. Taken from calloc, so a fresh table
// costs no writes (the system hands out zeroed pages) and clearing one is
// giving it back and taking a new one.
HashEntry* Table = nullptr;
uint64_t FixedSeed = 0;
// Counted in entries, the extra entry included; 0 means no cap.
uint64_t AllocationCap = 0;
// Indexed by from square number, to square number and piece kind before the move. ResetHistory
// sets every count to 1, and a Good count never exceeds its Tried count, because each bump of Good
// also bumps Tried and halving hits both.
uint32_t TriedCounts[32][32][4];
uint32_t GoodCounts[32][32][4];

// A zeroed table of size + 1 entries in place of the old one, halving the
// size while the allocation fails; no table (size 0) when nothing can be had.
void Allocate(uint32_t size) {
    // The old table is released first, so its memory can serve the new request; after a total
    // failure no table remains.
    free(Table);
    Table = nullptr;
    TableSize = 0;
    while (size > 0) {
        // The cap check counts the extra entry: with a cap of 600000, a wanted 1530000 is skipped,
        // then 765000, and 382500 is taken.
        if (!AllocationCap || uint64_t{size} + 1 <= AllocationCap)
            Table = static_cast<HashEntry*>(calloc(static_cast<size_t>(size) + 1, sizeof(HashEntry)));
        if (Table) {
            TableSize = size;
            return;
        }
        // Below 1024 entries halving stops and the table stays absent.
        size = size < 1024 ? 0 : size / 2;
    }
}

// No range check: slots must come from ComputeKeys, which keeps them below TableSize.
HashEntry* Entry(uint32_t slot) { return TableSize == 0 ? nullptr : &Table[slot]; }

}  // namespace

// Example: 64 MB gives (64 - 2) * 51000 = 3162000 entries; the clamp keeps the result between
// 1530000 and 26010000.
uint32_t TableSizeFor(int mb) {
    const int64_t clamped = mb < 32 ? 32 : mb > 512 ? 512 : mb;
    return static_cast<uint32_t>((clamped - 2) * int64_t{51000});
}

uint32_t RequestedSize = 0;

void SetHashSize(int mb) {
    // Sized again only when the setting asks for another size.
    const uint32_t wanted = TableSizeFor(mb);
    // RequestedSize holds the size asked for, not the one obtained, so repeating a setting after a
    // halved allocation does not retry the full size; with no table the request is always retried.
    if (Table && wanted == RequestedSize) return;
    RequestedSize = wanted;
    Allocate(wanted);
}

void FreeTable() {
    free(Table);
    Table = nullptr;
    TableSize = 0;
    // Cleared so the next SetHashSize allocates whatever size it is given.
    RequestedSize = 0;
}

void SetFixedSeed(uint64_t seed) { FixedSeed = seed; }
void SetAllocationCap(uint64_t entries) { AllocationCap = entries; }

void ClearTable() {
    SearchAge = 1;
    // The key draws run kind, then square, then set, so a fixed seed reproduces the same keys.
    SeedRandom(FixedSeed ? FixedSeed
                         : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int kind = 0; kind < 4; ++kind)
        for (int n = 0; n < 32; ++n)
            for (int set = 0; set < 3; ++set) {
                const uint32_t r1 = Random32() % 65534, r2 = Random32() % 65534;
                HashKeys[set][kind][n] = static_cast<int32_t>(((r1 + 1) << 16) ^ (r2 + 1));
            }
    // Zeroing is done by a new allocation of the same size, which may itself come back halved or
    // absent.
    if (Table) Allocate(TableSize);
}

void NextAge() { SearchAge = SearchAge >= 254 ? 1 : static_cast<uint8_t>(SearchAge + 1); }

// XORs the keys of the occupant of each of the 32 playable squares. With side 1 to move all three
// keys are inverted, so the same pieces with the other side to move give other keys. Without a
// table the slot is 0.
void ComputeKeys(int32_t& k1, int32_t& k2, uint32_t& slot, int32_t* k3out) {
    uint32_t a = 0, b = 0, c = 0;
    for (int n = 0; n < 32; ++n) {
        const uint8_t code = Board[SquareIndex[n]];
        if (code == kEmpty) continue;
        const int kind = PieceKind[code];
        a ^= static_cast<uint32_t>(HashKeys[0][kind][n]);
        b ^= static_cast<uint32_t>(HashKeys[1][kind][n]);
        c ^= static_cast<uint32_t>(HashKeys[2][kind][n]);
    }
    if (SideToMove == 1) {
        a = ~a;
        b = ~b;
        c = ~c;
    }
    k1 = static_cast<int32_t>(a);
    k2 = static_cast<int32_t>(b);
    if (k3out) *k3out = static_cast<int32_t>(c);
    slot = TableSize ? c % TableSize : 0;
}

const HashEntry* EntryAt(uint32_t slot) { return Entry(slot); }

void ProbeMoves(int32_t k1, int32_t k2, uint32_t slot, int& best, int& second, int& moveDepth) {
    best = second = moveDepth = 0;
    HashEntry* e = Entry(slot);
    if (!e || e->check1 != k1 || e->check2 != k2) return;
    // A hit refreshes the age, so the entry resists age-based replacement during this search.
    e->age = SearchAge;
    if (e->best != 0) {
        best = e->best;
        second = e->second;
        moveDepth = e->moveDepth;
    }
}

bool ProbeScore(int32_t k1, int32_t k2, uint32_t slot, int32_t alpha, int32_t beta, int pv, int32_t& score,
                int depth, int ply) {
    HashEntry* e = Entry(slot);
    if (!e || e->check1 != k1 || e->check2 != k2) return false;
    // Scores beyond ±15000 are stored relative to the entry's position: 19985 found at ply 5 is
    // stored as 19990 and read back at ply 7 as 19983.
    score = e->score;
    if (score > 15000) score -= ply;
    if (score < -15000) score += ply;
    e->age = SearchAge;
    // Bounds cut only off the principal variation and only from an entry searched at least as
    // deep; exact scores cut at any node.
    if (e->scoreDepth >= depth) {
        if (e->bound == kExact) return true;
        if (!pv && e->bound == kLower && score >= beta) return true;
        if (!pv && e->bound == kUpper && score <= alpha) return true;
    }
    // Decided win or loss scores cut at any depth when the bound points the right way.
    if (score <= alpha && score < -15000 && (e->bound == kExact || e->bound == kUpper)) return true;
    if (score >= beta && score > 15000 && (e->bound == kExact || e->bound == kLower)) return true;
    return false;
}

void StoreMove(int32_t k1, int32_t k2, uint32_t slot, int move, int depth) {
    HashEntry* e = Entry(slot);
    // Only the first 255 moves of a list fit the entry's byte.
    if (!e || move < 1 || move > kMaxHashMoveIndex) return;
    // Same position: a move at least as deep as the recorded move depth becomes best and demotes
    // the old best to second, while a shallower one only takes second. The move depth never falls.
    if (e->check1 == k1 && e->check2 == k2) {
        e->age = SearchAge;
        if (e->best != move) {
            if (depth >= e->moveDepth) {
                e->second = e->best;
                e->best = static_cast<uint8_t>(move);
            } else {
                e->second = static_cast<uint8_t>(move);
            }
        }
        if (depth > e->moveDepth) e->moveDepth = static_cast<int8_t>(depth);
        return;
    }
    // Another position: it is replaced when the new depth is at least both recorded depths, or
    // when the entry is from an older search and not a game mark. The new entry has no score,
    // since score depth 0 never passes ProbeScore's depth test (Search probes only at depth 1 or
    // more).
    if ((depth >= e->scoreDepth && depth >= e->moveDepth) || (e->age != SearchAge && e->scoreDepth < kGameMarkDepth)) {
        e->check1 = k1;
        e->check2 = k2;
        e->moveDepth = static_cast<int8_t>(depth);
        e->age = SearchAge;
        e->best = static_cast<uint8_t>(move);
        e->second = 0;
        e->scoreDepth = 0;
        e->bound = kExact;
        e->score = 0;
    }
}

void StoreScore(int32_t k1, int32_t k2, uint32_t slot, int depth, uint8_t bound, int32_t score, int ply) {
    HashEntry* e = Entry(slot);
    if (!e) return;
    if (score >= 15000) score += ply;
    if (score <= -15000) score -= ply;
    // Same position: the score is replaced only from an equal or deeper search, and the moves
    // stay.
    if (e->check1 == k1 && e->check2 == k2) {
        e->age = SearchAge;
        if (depth >= e->scoreDepth) {
            e->scoreDepth = static_cast<int8_t>(depth);
            e->bound = bound;
            e->score = score;
        }
        return;
    }
    // Another position is kept when it is deeper in either part and either of the current age or a
    // game mark, so a game mark survives every store shallower than 100.
    if ((depth < e->scoreDepth || depth < e->moveDepth) && (e->age == SearchAge || e->scoreDepth >= kGameMarkDepth))
        return;
    e->check1 = k1;
    e->check2 = k2;
    e->moveDepth = 0;
    e->age = SearchAge;
    e->best = 0;
    e->second = 0;
    e->scoreDepth = static_cast<int8_t>(depth);
    e->bound = bound;
    e->score = score;
}

void MarkGamePosition() {
    int32_t k1, k2;
    uint32_t slot;
    ComputeKeys(k1, k2, slot);
    // Depth 100 with an exact 0 makes ProbeScore return a draw for this position at any search
    // depth below 100.
    StoreScore(k1, k2, slot, kGameMarkDepth, kExact, 0, 0);
}

namespace {
void Bump(uint32_t& entry, uint32_t inc) { entry += inc; }
uint32_t* Tried(const MoveRecord& m) { return &TriedCounts[SquareNumber[m.from]][SquareNumber[m.to]][PieceKind[m.before]]; }
uint32_t* Good(const MoveRecord& m) { return &GoodCounts[SquareNumber[m.from]][SquareNumber[m.to]][PieceKind[m.before]]; }
void HalveWhenFull(const MoveRecord& m) {
    uint32_t* tried = Tried(m);
    // Halving both counts once the tried count passes 1000000 keeps their ratio roughly and keeps
    // them far from overflow.
    if (*tried > 1000000) {
        *tried /= 2;
        *Good(m) /= 2;
    }
}
// Weight 2^depth with depth clamped to 0..10: depth 3 adds 8, depth 15 adds 1024.
uint32_t Increment(int depth) { return 1u << (depth < 0 ? 0 : depth > 10 ? 10 : depth); }
}  // namespace

void HistoryGood(const MoveRecord& m, int depth) {
    Bump(*Tried(m), Increment(depth));
    Bump(*Good(m), Increment(depth));
    HalveWhenFull(m);
}

void HistoryTried(const MoveRecord& m, int depth) {
    Bump(*Tried(m), Increment(depth));
    HalveWhenFull(m);
}

uint32_t HistoryScore(const MoveRecord& m) {
    const uint32_t tried = *Tried(m);
    // The good share scaled to 0..1024, computed in 64 bits: 300 good of 1200 tried gives 256, and
    // right after ResetHistory every move scores 1024.
    return tried ? static_cast<uint32_t>(static_cast<uint64_t>(*Good(m)) * 1024 / tried) : 0;
}

uint32_t TriedCount(const MoveRecord& m) { return *Tried(m); }

void ResetHistory() {
    for (auto& a : TriedCounts)
        for (auto& b : a)
            for (auto& c : b) c = 1;
    for (auto& a : GoodCounts)
        for (auto& b : a)
            for (auto& c : b) c = 1;
}

void ClearKillers(int ply) {
    // Out-of-range plies are ignored, so callers may pass any ply.
    if (ply < 0 || ply >= kPlies) return;
    Killer1[ply] = Killer{0, 0, 0};
    Killer2[ply] = Killer{0, 0, 0};
}

bool IsKiller(const Killer& k, const MoveRecord& m) {
    return k.from == m.from && k.to == m.to && k.before == m.before;
}

}  // namespace pomix
