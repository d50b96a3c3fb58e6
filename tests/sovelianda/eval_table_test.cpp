// The evaluation (hand-computed values of the rules it follows), the
// position keys and the transposition table.
#include <set>

#include "database.h"
#include "engine_calls.h"
#include "evaluate.h"
#include "fake_tabelink.h"
#include "next_random.h"
#include "test_support.h"
#include "trans_table.h"

namespace {

using namespace sovtest;

int EvaluateText(const std::string& text) {
    LoadPosition(text);
    uint8_t occupied[33];
    sov::MoveList moves;
    int captures = 0;
    sov::GenerateNodeMoves(moves, occupied, captures);
    return sov::Evaluate(occupied);
}

// Each value worked out by hand from the evaluation's rules.
TEST(SoveliandaEvaluate, HandComputedPositions) {
    std::string advanced = kStart;  // the man of c3 on d4, White to move
    advanced[21] = '.';
    advanced[17] = 'w';
    const struct {
        const char* what;
        std::string position;
        bool database;
        int score;
    } cases[] = {
        {"start, White to move", kStart, false, 0},
        {"start, Black to move", std::string(kStart).substr(0, 32) + "b", false, 0},
        {"opening: an advanced central man lowers the score", advanced, false, -2},
        {"four pieces: pure material, White to move", Pos({"wc3", "wd4", "ba7", "Bh8"}, 'w'), false, -630},
        {"four pieces: pure material, Black to move", Pos({"wc3", "wd4", "ba7", "Bh8"}, 'b'), false, 630},
        {"king against king: drawn without a database", Pos({"Wc1", "Bh8"}, 'w'), false, 0},
        {"king against king: material with a database", Pos({"Wc1", "Bh8"}, 'w'), true, -20},
        {"king and man against king: drawn without a database", Pos({"Wc1", "Bh8", "wc3"}, 'w'), false, 0},
        {"king and man against king: material with a database", Pos({"Wc1", "Bh8", "wc3"}, 'w'), true, 380},
        {"lone king against two men: drawn", Pos({"Wb8", "bc3", "bd4"}, 'w'), false, 0},
        {"lone king against three men: material", Pos({"Wb8", "bc3", "bd4", "be5"}, 'w'), false, -180},
        {"ending: six men", Pos({"wc3", "we3", "wg3", "bb6", "bd6", "bf6"}, 'w'), false, -8},
        {"ending: an advanced central man raises the score",
         Pos({"wd4", "we3", "wg3", "bb6", "bd6", "bf6"}, 'w'), false, -2},
    };
    fakedb::FakeTabelink fake;
    fakedb::Init(fake);
    for (const auto& c : cases) {
        sov::SoveliandaDb = c.database ? &fake.object : nullptr;
        EXPECT_EQ(EvaluateText(c.position), c.score) << c.what;
    }
    sov::SoveliandaDb = nullptr;
}

// The first numbers of the shared generator are known; the first key takes
// the first draw as its high half.
TEST(SoveliandaKeys, FirstKeyComesFromTheSharedGenerator) {
    SeedRandomGenerator();
    sov::InitZobristKeys();
    EXPECT_EQ(sov::CellKeys[0][0], 0x039B11BF4890D6A4ull);
}

TEST(SoveliandaKeys, AllKeysAreDistinct) {
    for (int round = 0; round < 2; ++round) {
        sov::InitZobristKeys();
        std::set<uint64_t> keys;
        for (auto& row : sov::CellKeys)
            for (uint64_t k : row) keys.insert(k);
        keys.insert(sov::SideKey);
        EXPECT_EQ(keys.size(), 45u * 17u + 1u);
    }
}

// Along random games the key kept move by move equals the key computed from
// the position, and two move orders reaching one position give one key.
TEST(SoveliandaKeys, IncrementalKeysEqualKeysFromScratch) {
    sov::InitZobristKeys();
    std::mt19937 rng(8103);
    sov::MoveList moves;
    for (int game = 0; game < 50; ++game) {
        LoadPosition(game % 2 ? kStart : KingRichPosition(rng));
        uint64_t key = sov::PositionKey();
        for (int ply = 0; ply < 80; ++ply) {
            int captures = 0;
            if (sov::GenerateMoves(moves, captures) == 0) break;
            const sov::CountedMove m = moves[rng() % moves.size()];
            key = sov::ChildKey(key, m);
            sov::MakeMove(m);
            ASSERT_EQ(key, sov::PositionKey()) << HostText(m);
        }
    }
    auto keyAfter = [&](std::vector<std::string> texts) {
        LoadPosition(kStart);
        uint64_t key = sov::PositionKey();
        for (const std::string& t : texts) {
            int captures = 0;
            sov::GenerateMoves(moves, captures);
            bool found = false;
            for (const sov::CountedMove& m : moves)
                if (HostText(m) == t) {
                    key = sov::ChildKey(key, m);
                    sov::MakeMove(m);
                    found = true;
                    break;
                }
            EXPECT_TRUE(found) << t;
        }
        return key;
    };
    const uint64_t a = keyAfter({"c3d4", "b6a5", "g3h4"});
    const uint64_t b = keyAfter({"g3h4", "b6a5", "c3d4"});
    EXPECT_EQ(a, b);
    EXPECT_EQ(b, sov::PositionKey());
    EXPECT_NE(a, keyAfter({"c3d4", "b6a5", "g3f4"}));
}

TEST(SoveliandaTable, Sizing) {
    // n = 1024, doubled once from 16 KB and again while 16 n fits the bytes;
    // the largest prime at most n / 2.
    const struct {
        uint64_t mb;
        uint32_t entries;
    } sizes[] = {
        {0, 509},            // under 16 KB: n = 1024
        {1, 65521},          // n = 2^17
        {16, 1048573},       // n = 2^21
        {128, 8388593},      // n = 2^24, the largest size the clamp lets through
        {4096, 268435399},   // n = 2^29: the bytes are counted without wrapping at 4 GB
    };
    for (const auto& c : sizes) EXPECT_EQ(sov::TableEntriesFor(c.mb), c.entries) << c.mb;
    // 0 stays 0: the smallest table.
    const struct {
        long long requested;
        uint32_t result;
    } clamps[] = {
        {64, 64},    {1, 1},        {128, 128}, {129, 128},           {500, 128}, {2048, 128},
        {4096, 128}, {100000, 128}, {-1, 128},  {-2147483648LL, 128}, {0, 0},
    };
    for (const auto& c : clamps) EXPECT_EQ(sov::ClampHashSize(c.requested), c.result) << c.requested;
    // Every memory setting the host may pass allocates at once.
    for (int mb : {64, 0, -1, 2048, 4095, 4096, 100000, -2147483647 - 1}) {
        sov::EI_Initialization(nullptr, mb);
        ASSERT_NE(sov::TransTable, nullptr) << mb;
        EXPECT_EQ(sov::TableMask + 1, sov::TableEntriesFor(sov::HashSizeMB)) << mb;
        EXPECT_LE(sov::HashSizeMB, 128u);
    }
    // The host's setting 0 gives the smallest table, not the start-up size.
    sov::EI_Initialization(nullptr, 0);
    EXPECT_EQ(sov::TableMask + 1, 509u);
    sov::EI_Initialization(nullptr, 1);
    sov::EI_OnExit();
    EXPECT_EQ(sov::TransTable, nullptr);
}

class SoveliandaTableStore : public ::testing::Test {
protected:
    void SetUp() override {
        sov::HashSizeMB = 1;
        sov::AllocateHashTable();
    }
    void TearDown() override { sov::FreeHashTable(); }
    // Two keys of the same bucket.
    const uint64_t k1 = (1ull << 32) | 77, k2 = (2ull << 32) | 77;
    int Probe(uint64_t key, int depth, int& alpha, int& beta, int& from, int& to, bool& cut) {
        int score = -1;
        cut = sov::ProbeTransposition(key, depth, score, alpha, beta, from, to);
        return score;
    }
};

TEST_F(SoveliandaTableStore, ReplacementAndProbes) {
    int alpha = -100, beta = 100, from = -1, to = -1;
    bool cut = false;
    sov::StoreTransposition(k1, 50, 1, -100, 100, 5, 9);
    Probe(k1, 0, alpha, beta, from, to, cut);
    EXPECT_FALSE(cut);
    EXPECT_EQ(from, -1) << "a store at depth 1 changes nothing";

    sov::StoreTransposition(k1, 50, 9, -100, 100, 5, 9);  // exact, first slot
    sov::StoreTransposition(k2, 60, 5, -100, 100, 6, 10);  // shallower: second slot
    EXPECT_EQ(Probe(k1, 9, alpha, beta, from, to, cut), 50);
    EXPECT_TRUE(cut);
    EXPECT_EQ(Probe(k2, 5, alpha, beta, from, to, cut), 60);
    EXPECT_TRUE(cut);
    sov::StoreTransposition(k2, 70, 9, -100, 100, 6, 10);  // as deep: first slot, k1 moves to the second
    EXPECT_EQ(Probe(k2, 9, alpha, beta, from, to, cut), 70);
    EXPECT_EQ(Probe(k1, 9, alpha, beta, from, to, cut), 50);
    EXPECT_TRUE(cut);

    // Deeper than stored: only the move.
    from = to = -1;
    alpha = -100;
    beta = 100;
    Probe(k1, 10, alpha, beta, from, to, cut);
    EXPECT_FALSE(cut);
    EXPECT_EQ(from, 5);
    EXPECT_EQ(to, 9);
    EXPECT_EQ(alpha, -100);
    EXPECT_EQ(beta, 100);
}

TEST_F(SoveliandaTableStore, BoundsNarrowTheWindowAndWinsLoseAPointPerProbe) {
    int alpha, beta, from, to;
    bool cut;
    // Lower bound 150 (stored with beta 100).
    sov::StoreTransposition(k1, 150, 6, -100, 100, 5, 9);
    alpha = -100, beta = 200;
    Probe(k1, 6, alpha, beta, from, to, cut);
    EXPECT_FALSE(cut);
    EXPECT_EQ(alpha, 150);
    alpha = -100, beta = 120;
    EXPECT_EQ(Probe(k1, 6, alpha, beta, from, to, cut), 150);
    EXPECT_TRUE(cut);
    // Upper bound -150 (stored with alpha -100).
    sov::StoreTransposition(k1, -150, 6, -100, 100, 5, 9);
    alpha = -200, beta = 100;
    Probe(k1, 6, alpha, beta, from, to, cut);
    EXPECT_FALSE(cut);
    EXPECT_EQ(beta, -150);
    alpha = -120, beta = 100;
    EXPECT_EQ(Probe(k1, 6, alpha, beta, from, to, cut), -150);
    EXPECT_TRUE(cut);
    // Decided scores move one point towards 0.
    sov::StoreTransposition(k1, 32700, 6, -32767, 32767, 5, 9);
    alpha = -32767, beta = 32767;
    EXPECT_EQ(Probe(k1, 6, alpha, beta, from, to, cut), 32699);
    sov::StoreTransposition(k1, -32700, 6, -32767, 32767, 5, 9);
    EXPECT_EQ(Probe(k1, 6, alpha, beta, from, to, cut), -32699);
    // Another key of the bucket is not found.
    from = -1;
    Probe((3ull << 32) | 77, 0, alpha, beta, from, to, cut);
    EXPECT_FALSE(cut);
    EXPECT_EQ(from, -1);
}

}  // namespace
