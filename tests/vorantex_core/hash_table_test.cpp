// Transposition table: sizing, allocation failure, store and probe.
#include <climits>

#include "test_support.h"

namespace {

using namespace vxtest;

// Each case gives a memory limit in MB and the entry count expected back. A limit of zero or below
// gives 32768 entries. Above that, the table gets the largest power of two of 16-byte entries that
// fits, capped at 1024 MB. For example, 3 MB holds 196608 entries, which rounds down to 131072,
// and 1024 MB gives 2^26 entries, or 2^30 bytes.
TEST(HashSizing, EntriesForMemoryLimits) {
    struct Case {
        int memoryMB;
        uint32_t entries;
    } cases[] = {
        {INT_MIN, 32768}, {-1, 32768},      {0, 32768},        {1, 65536},         {2, 131072},
        {3, 131072},      {64, 4194304},    {100, 4194304},    {1024, 67108864},   {2047, 67108864},
        // Limits from 2048 up are clamped: the size never overflows and the
        // sizing always ends.
        {2048, 67108864}, {4095, 67108864}, {4096, 67108864},  {INT_MAX, 67108864},
    };
    // The streamed limit labels a failing case, because the expected counts alone repeat across
    // many rows.
    for (const Case& c : cases) EXPECT_EQ(HashEntriesFor(c.memoryMB), c.entries) << c.memoryMB;
}

// An allocator that refuses anything above a limit and records each request.
size_t gAllocationLimit = 0;
// Holds the size of each request in order, so a test can count the halving steps and check the
// first and last sizes.
std::vector<size_t> gRequests;
// Installed in place of HashAllocate to fake a machine with little memory: calloc gives zeroed
// memory up to the limit, and anything larger fails with nullptr.
void* LimitedAllocate(size_t bytes) {
    gRequests.push_back(bytes);
    return bytes <= gAllocationLimit ? calloc(bytes, 1) : nullptr;
}

// TearDown puts the saved allocator back and reallocates a 1 MB table, so later tests never
// inherit the refusing allocator or a shrunken table.
class HashAllocation : public ::testing::Test {
protected:
    void TearDown() override {
        HashAllocate = saved_;
        AllocateHashTable(1);
    }
    // This is captured when the fixture is constructed, before a test body swaps HashAllocate, so
    // it holds the allocator in use before the test.
    HashAllocFunction saved_ = HashAllocate;
};

// INT_MAX is clamped to 2^30 bytes. Each refusal halves the request until it is within the
// 2^20-byte limit, and 2^20 / 16 gives 65536 entries.
TEST_F(HashAllocation, HalvesUntilTheMachineCanGiveIt) {
    gRequests.clear();
    gAllocationLimit = 1 << 20;
    HashAllocate = LimitedAllocate;
    EXPECT_EQ(AllocateHashTable(INT_MAX), 65536u);
    EXPECT_EQ(HashEntries(), 65536u);
    // The requests are 2^30, 2^29, and so on down to 2^20, which makes eleven sizes.
    ASSERT_EQ(gRequests.size(), 11u);
    EXPECT_EQ(gRequests.front(), size_t{1} << 30) << "a 1 GiB table is tried first";
    EXPECT_EQ(gRequests.back(), size_t{1} << 20);
}

// With every request refused, each limit tried still leaves a non-null table of kMinHashEntries,
// including the limits 0 and -7 where nothing larger is asked for.
TEST_F(HashAllocation, NoMemoryAtAllLeavesTheSmallFixedTable) {
    gRequests.clear();
    gAllocationLimit = 0;
    HashAllocate = LimitedAllocate;
    for (int memoryMB : {64, 0, -7}) {
        EXPECT_EQ(AllocateHashTable(memoryMB), uint32_t{kMinHashEntries});
        ASSERT_NE(HashTable, nullptr);
        EXPECT_EQ(HashEntries(), uint32_t{kMinHashEntries});
    }
    // The table works: a set-up empties it, a store and a probe meet.
    InitEngineOnce();
    SetInitialPosition();
    // The arguments are depth 4, score 25, an exact bound, ply 0, and the move 28 to 24. A probe
    // at the same depth and ply then returns exactly 25.
    StoreHash(4, 25, HashExact, 0, 28, 24);
    int alpha = -100, beta = 100;
    EXPECT_TRUE(ProbeHash(4, alpha, beta, 0, false));
    EXPECT_EQ(alpha, 25);
    // Releasing the table still leaves the minimum-sized table in place rather than a null
    // pointer.
    FreeHashTable();
    ASSERT_NE(HashTable, nullptr) << "even after the table is released";
    EXPECT_EQ(HashEntries(), uint32_t{kMinHashEntries});
}

TEST_F(HashAllocation, RealAllocationsOfTheUsualSizes) {
    for (int memoryMB : {0, 1, 16}) {
        EXPECT_EQ(AllocateHashTable(memoryMB), HashEntriesFor(memoryMB));
        ClearHashTable();
        // HashMask indexes the last slot, so entries minus one must be in range, and
        // ClearHashTable must have marked that slot with kEmptyDepth.
        EXPECT_EQ(HashTable[HashMask].depth, kEmptyDepth);
    }
}

class HashStoreProbe : public ::testing::Test {
protected:
    // Each test starts from an initialised engine, a 1 MB table and the start position, so
    // PositionKey points at a known slot.
    void SetUp() override {
        InitEngineOnce();
        AllocateHashTable(1);
        SetInitialPosition();
    }
    // Probes the current position with a window and returns the window after.
    std::pair<int, int> Probe(int depth, int alpha, int beta, int ply, bool pv = false) {
        // The return value is ignored. Only the window that ProbeHash leaves in alpha and beta is
        // returned, so a miss shows up as an unchanged window.
        ProbeHash(depth, alpha, beta, ply, pv);
        return {alpha, beta};
    }
};

// Decisive scores are stored relative to the node: the ply is added to positive ones and
// subtracted from negative ones, and on a probe the probing ply is taken off again. For example,
// 9000 stored at ply 0 and probed at ply 6 gives 8994.
TEST_F(HashStoreProbe, DecisiveScoresAreCorrectedByPly) {
    StoreHash(5, 9000, HashExact, 0, 0, 0);
    EXPECT_EQ(Probe(5, -100, 100, 6), std::make_pair(8994, 8994));
    StoreHash(5, 8000, HashExact, 4, 0, 0);  // stored as 8004
    EXPECT_EQ(HashSlot(PositionKey).score, 8004);
    EXPECT_EQ(Probe(5, -100, 100, 2), std::make_pair(8002, 8002));
    StoreHash(5, -8000, HashExact, 4, 0, 0);  // stored as -8004
    EXPECT_EQ(HashSlot(PositionKey).score, -8004);
    EXPECT_EQ(Probe(5, -100, 100, 2), std::make_pair(-8002, -8002));
    StoreHash(5, 4000, HashExact, 9, 0, 0);  // not decisive: stored as it is
    EXPECT_EQ(Probe(5, -100, 100, 9), std::make_pair(4000, 4000));
}

// The first store holds 17 at depth 5. Then 9990 at ply 12 would be stored as 10002 and -9990 at
// ply 10 as -10000, so both deeper stores are dropped and the old entry survives.
TEST_F(HashStoreProbe, ScoresThatWouldReachTheWinValueAreDropped) {
    StoreHash(5, 17, HashExact, 0, 28, 24);
    StoreHash(6, 9990, HashExact, 12, 0, 0);
    StoreHash(6, -9990, HashExact, 10, 0, 0);
    // e is a reference into the table, so the checks after the last store see that store's result.
    const HashEntry& e = HashSlot(PositionKey);
    EXPECT_EQ(e.score, 17);
    EXPECT_EQ(e.depth, 5);
    StoreHash(6, 9989, HashExact, 10, 0, 0);  // 9999 still fits
    EXPECT_EQ(e.score, 9999);
}

// An exact bound closes the window on the score. A bound that falls outside the window on its own
// side collapses the window to the score as a cutoff. A bound that falls inside narrows one edge.
// A bound on the far side, or no bound flag, leaves the window as it is.
TEST_F(HashStoreProbe, BoundsNarrowTheWindow) {
    struct Case {
        const char* what;
        int flags, score, alpha, beta;
        std::pair<int, int> after;
    } cases[] = {
        {"exact", HashExact, 30, -100, 100, {30, 30}},
        {"upper bound below beta", HashUpper, 30, -100, 100, {-100, 30}},
        {"upper bound below alpha", HashUpper, -150, -100, 100, {-150, -150}},
        {"upper bound above beta", HashUpper, 130, -100, 100, {-100, 100}},
        {"lower bound above alpha", HashLower, 30, -100, 100, {30, 100}},
        {"lower bound above beta", HashLower, 150, -100, 100, {150, 150}},
        {"lower bound below alpha", HashLower, -130, -100, 100, {-100, 100}},
        {"no bound flag", 0, 30, -100, 100, {-100, 100}},
    };
    for (const Case& c : cases) {
        // Every case writes the same slot, since stores replace, so each probe sees only its own
        // case.
        StoreHash(4, c.score, c.flags, 0, 28, 24);
        EXPECT_EQ(Probe(4, c.alpha, c.beta, 0), c.after) << c.what;
        // Whatever the bound does, a hit records the stored move.
        EXPECT_EQ(RememberedFrom, 28) << c.what;
        EXPECT_EQ(RememberedTo, 24) << c.what;
    }
}

// An entry shallower than the probe, or any probe of a principal node, only gives back its move.
// Here the same entry at depth 4 cuts off a depth-3 probe.
TEST_F(HashStoreProbe, ShallowEntriesAndPrincipalNodesOnlyGiveTheMove) {
    StoreHash(4, 30, HashExact, 0, 27, 23);
    EXPECT_EQ(Probe(5, -100, 100, 0), std::make_pair(-100, 100));
    EXPECT_EQ(RememberedFrom, 27);
    EXPECT_EQ(Probe(4, -100, 100, 0, true), std::make_pair(-100, 100));
    EXPECT_EQ(RememberedTo, 23);
    EXPECT_EQ(Probe(3, -100, 100, 0), std::make_pair(30, 30));
}

TEST_F(HashStoreProbe, AKeyThatDiffersOnlyInItsHighHalfIsAMiss) {
    StoreHash(4, 30, HashExact, 0, 27, 23);
    const uint64_t key = PositionKey;
    // Flipping bit 40 leaves the low half that picks the slot unchanged, so the probe reaches the
    // stored entry but must reject it on the high half.
    PositionKey ^= uint64_t{1} << 40;  // same slot, other key
    int alpha = -100, beta = 100;
    // The value 99 shows that a miss resets the remembered move to 0 instead of leaving the old
    // one.
    RememberedFrom = 99;
    EXPECT_FALSE(ProbeHash(0, alpha, beta, 0, false));
    EXPECT_EQ(RememberedFrom, 0);
    EXPECT_EQ(std::make_pair(alpha, beta), std::make_pair(-100, 100));
    PositionKey = key;
}

// A depth of -3 is stored as 0. The shallower store still replaces the depth-9 entry, because
// replacement does not compare depths.
TEST_F(HashStoreProbe, NegativeDepthIsStoredAsZeroAndStoresAlwaysReplace) {
    StoreHash(9, 50, HashLower, 0, 1, 2);
    StoreHash(-3, 20, HashUpper, 0, 3, 4);
    const HashEntry& e = HashSlot(PositionKey);
    EXPECT_EQ(e.depth, 0);
    EXPECT_EQ(e.score, 20);
    EXPECT_EQ(e.flags, HashUpper);
    EXPECT_EQ(e.from, 3);
}

// A locked entry resists even a deeper store. SetInitialPosition clears the table, so afterwards
// the same key can be stored normally.
TEST_F(HashStoreProbe, LockedEntriesAreNeverReplacedButASetUpEmptiesThem) {
    StoreHash(4, 30, HashExact | HashLocked, 0, 0, 0);
    StoreHash(20, -500, HashLower, 0, 5, 9);
    const HashEntry& e = HashSlot(PositionKey);
    EXPECT_EQ(e.score, 30);
    EXPECT_EQ(e.depth, 4);
    EXPECT_EQ(e.flags, HashExact | HashLocked);
    // After a set-up the slot is empty and takes stores again.
    SetInitialPosition();
    StoreHash(20, -500, HashLower, 0, 5, 9);
    EXPECT_EQ(HashSlot(PositionKey).score, -500);
}

}  // namespace
