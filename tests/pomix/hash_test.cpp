// Transposition table, game-position marks, history and killers.
#include <gtest/gtest.h>

#include "board.h"
#include "hash_table.h"
#include "pomix_test_support.h"

using namespace pomix;

namespace {

class PomixHash : public ::testing::Test {
protected:
    void SetUp() override {
        SetFixedSeed(12345);
        SetHashSize(32);
        InitBoard();
        ClearTable();
    }
    void TearDown() override { SetFixedSeed(0); }
};

TEST_F(PomixHash, SizesAreClampedToTheMemorySetting) {
    struct Case {
        int mb;
        uint32_t entries;
    } cases[] = {{16, 1530000}, {32, 1530000}, {64, 3162000}, {512, 26010000}, {1000, 26010000}, {-5, 1530000}};
    for (const Case& c : cases) EXPECT_EQ(TableSizeFor(c.mb), c.entries) << c.mb;
    EXPECT_EQ(TableSize, 1530000u);
}

TEST_F(PomixHash, AgeRunsOneTo254AndWraps) {
    EXPECT_EQ(SearchAge, 1);
    for (int i = 2; i <= 254; ++i) {
        NextAge();
        ASSERT_EQ(SearchAge, i);
    }
    NextAge();
    EXPECT_EQ(SearchAge, 1);
    // A cleared entry has age 0 and so never counts as current.
    EXPECT_EQ(EntryAt(17)->age, 0);
}

TEST_F(PomixHash, MateScoresAreStoredRelativeToTheNode) {
    int32_t k1, k2;
    uint32_t slot;
    ComputeKeys(k1, k2, slot);
    StoreScore(k1, k2, slot, 4, kExact, 19990, 5);
    EXPECT_EQ(EntryAt(slot)->score, 19995);
    int32_t score = 0;
    EXPECT_TRUE(ProbeScore(k1, k2, slot, -100, 100, 1, score, 3, 3));
    EXPECT_EQ(score, 19992);
    // Losses the other way round.
    StoreScore(k1, k2, slot, 6, kExact, -19990, 5);
    EXPECT_EQ(EntryAt(slot)->score, -19995);
    EXPECT_TRUE(ProbeScore(k1, k2, slot, -100, 100, 1, score, 3, 3));
    EXPECT_EQ(score, -19992);
}

TEST_F(PomixHash, ScoreCutOffsByBoundAndDepth) {
    int32_t k1, k2;
    uint32_t slot;
    ComputeKeys(k1, k2, slot);
    int32_t score;
    StoreScore(k1, k2, slot, 5, kLower, 120, 0);
    EXPECT_TRUE(ProbeScore(k1, k2, slot, 0, 100, 0, score, 5, 0));    // lower >= beta
    EXPECT_FALSE(ProbeScore(k1, k2, slot, 0, 100, 1, score, 5, 0));   // not at a PV node
    EXPECT_FALSE(ProbeScore(k1, k2, slot, 0, 100, 0, score, 6, 0));   // too shallow
    EXPECT_FALSE(ProbeScore(k1, k2, slot, 0, 200, 0, score, 5, 0));   // below beta
    EXPECT_EQ(score, 120);
    // A stored win beyond beta cuts at any depth.
    StoreScore(k1, k2, slot, 7, kLower, 19000, 0);
    EXPECT_TRUE(ProbeScore(k1, k2, slot, 0, 100, 1, score, 30, 0));
    // Another position on the same slot is not read.
    EXPECT_FALSE(ProbeScore(k1 ^ 1, k2, slot, 0, 100, 0, score, 1, 0));
}

TEST_F(PomixHash, BestAndSecondMoves) {
    int32_t k1, k2;
    uint32_t slot;
    ComputeKeys(k1, k2, slot);
    int best, second, depth;
    StoreMove(k1, k2, slot, 7, 4);
    StoreMove(k1, k2, slot, 9, 4);  // equal depth: 9 becomes best
    ProbeMoves(k1, k2, slot, best, second, depth);
    EXPECT_EQ(best, 9);
    EXPECT_EQ(second, 7);
    StoreMove(k1, k2, slot, 3, 2);  // shallower: best stays, second 3
    ProbeMoves(k1, k2, slot, best, second, depth);
    EXPECT_EQ(best, 9);
    EXPECT_EQ(second, 3);
    EXPECT_EQ(depth, 4);
    // Indexes past the entry's byte are not stored.
    StoreMove(k1, k2, slot, 300, 9);
    ProbeMoves(k1, k2, slot, best, second, depth);
    EXPECT_EQ(best, 9);
}

TEST_F(PomixHash, GamePositionsAreMarkedAsDraws) {
    MarkGamePosition();
    int32_t k1, k2;
    uint32_t slot;
    ComputeKeys(k1, k2, slot);
    int32_t score = 55;
    EXPECT_TRUE(ProbeScore(k1, k2, slot, -500, 500, 1, score, 60, 7));
    EXPECT_EQ(score, 0);
    // No search store changes the mark's score.
    StoreScore(k1, k2, slot, 50, kExact, 777, 3);
    EXPECT_TRUE(ProbeScore(k1, k2, slot, -500, 500, 1, score, 60, 7));
    EXPECT_EQ(score, 0);
    // Nor does another position's store on the same slot displace it, even
    // in a later search.
    NextAge();
    StoreScore(k1 + 1, k2, slot, 60, kExact, 321, 0);
    StoreMove(k1 + 1, k2, slot, 4, 60);
    EXPECT_EQ(EntryAt(slot)->check1, k1);
    EXPECT_EQ(EntryAt(slot)->scoreDepth, kGameMarkDepth);
    // The other side to move is another position.
    SideToMove ^= 1;
    int32_t o1, o2;
    uint32_t oslot;
    ComputeKeys(o1, o2, oslot);
    EXPECT_NE(o1, k1);
}

TEST_F(PomixHash, HistoryNeverOverflows) {
    InitBoard();
    ASSERT_GT(GenerateMoves(), 0);
    const MoveRecord& m = CurrentPly().moves[1];
    ResetHistory();
    EXPECT_EQ(HistoryScore(m), 1024u);  // 1 of 1
    for (int i = 0; i < 5000; ++i) {
        HistoryGood(m, 12);
        HistoryTried(m, 12);
        ASSERT_LE(TriedCount(m), 1000000u + 2 * 1024u);
        ASSERT_LE(HistoryScore(m), 1024u);
    }
    EXPECT_GT(HistoryScore(m), 400u);
    EXPECT_LT(HistoryScore(m), 700u);
}

TEST_F(PomixHash, AllocationFallsBackBySizeNotByCrash) {
    // An allocation that fails is retried at half the size.
    FreeTable();
    SetAllocationCap(1000000);
    SetHashSize(32);
    EXPECT_EQ(TableSize, 765000u);
    ClearTable();
    EXPECT_EQ(TableSize, 765000u);
    // Nothing at all: no table, and no exception.
    SetAllocationCap(100);
    SetHashSize(64);
    EXPECT_EQ(TableSize, 0u);
    ClearTable();
    SetAllocationCap(0);
    SetHashSize(32);
    EXPECT_EQ(TableSize, 1530000u);
    FreeTable();
    EXPECT_EQ(TableSize, 0u);
    // Without a table nothing is kept and nothing is read.
    int32_t k1, k2;
    uint32_t slot;
    ComputeKeys(k1, k2, slot);
    StoreScore(k1, k2, slot, 3, kExact, 10, 0);
    int32_t score;
    EXPECT_FALSE(ProbeScore(k1, k2, slot, -10, 10, 0, score, 1, 0));
    SetHashSize(32);
}

}  // namespace
