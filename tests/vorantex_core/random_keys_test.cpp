// The shared generator and the position keys drawn from it.
#include "test_support.h"

namespace {

using namespace vxtest;

TEST(NextRandom, StartsWithTheDocumentedValues) {
    SeedRandomGenerator();
    const uint32_t expected[5] = {0x039B11BF, 0x4890D6A4, 0x37539B8A, 0xA7E3A104, 0x8B263019};
    for (uint32_t e : expected) EXPECT_EQ(NextRandom(), e);
    // The first value is seed word 54 plus seed word 23.
    EXPECT_EQ(static_cast<uint32_t>(RandomSeedTable[54] + RandomSeedTable[23]), expected[0]);
}

TEST(NextRandom, FollowsTheLaggedFibonacciDefinitionLongAfterTheStart) {
    // Many rounds of the 55-word state, so both index wrap-arounds are
    // exercised again and again.
    SeedRandomGenerator();
    ReferenceGenerator reference;
    for (int i = 0; i < 20000; ++i) ASSERT_EQ(NextRandom(), reference.Next()) << "draw " << i;
}

TEST(NextRandom, SeedingAgainRestartsTheSequence) {
    SeedRandomGenerator();
    std::vector<uint32_t> first;
    for (int i = 0; i < 100; ++i) first.push_back(NextRandom());
    SeedRandomGenerator();
    for (int i = 0; i < 100; ++i) EXPECT_EQ(NextRandom(), first[i]);
}

TEST(NextRandom, WideAndBitDrawsAreBuiltFromSingleDraws) {
    SeedRandomGenerator();
    ReferenceGenerator reference;
    // NextRandom64: the first draw is the low half.
    EXPECT_EQ(NextRandom64(), 0x4890D6A4039B11BFull);
    reference.Next();
    reference.Next();
    // RandomBits: 33 draws, the lowest bit of each shifted in from the right.
    uint32_t bits = 0;
    for (int i = 0; i < 33; ++i) bits = (bits << 1) | (reference.Next() & 1u);
    EXPECT_EQ(RandomBits(), bits);
    // RandomBelow draws in every case.
    for (uint32_t n : {0u, 1u, 2u, 7u, 1000u, 0xFFFFFFFFu}) {
        uint32_t expected = 0;
        for (int i = 0; i < 33; ++i) expected = (expected << 1) | (reference.Next() & 1u);
        const uint32_t got = RandomBelow(n);
        if (n <= 1)
            EXPECT_EQ(got, 0u) << "n = " << n;
        else
            EXPECT_EQ(got, expected % n) << "n = " << n;
    }
}

TEST(ZobristKeys, AreTheFirstDrawsInTheDocumentedOrder) {
    // Draws made before the keys do not shift them: the keys always start the
    // sequence.
    NextRandom();
    NextRandom();
    InitEngineOnce();
    EXPECT_EQ(WhiteManKey[0], 0x4890D6A4039B11BFull);
    const ReferenceKeys ref;
    for (int c = 0; c < kBoardCells; ++c) {
        EXPECT_EQ(WhiteManKey[c], ref.wm[c]) << c;
        EXPECT_EQ(BlackManKey[c], ref.bm[c]) << c;
        EXPECT_EQ(WhiteKingKey[c], ref.wk[c]) << c;
        EXPECT_EQ(BlackKingKey[c], ref.bk[c]) << c;
    }
    EXPECT_EQ(SideKey, ref.side);
    // Values worked out separately when the key contract was fixed.
    EXPECT_EQ(SideKey, 0xDBD78E8EFC177BA2ull);
    SetInitialPosition();
    EXPECT_EQ(PositionKey, 0x5A0AFEBE1CF00D09ull);
}

TEST(ZobristKeys, DrawingAgainKeepsTheKeys) {
    InitEngineOnce();
    const uint64_t wm5 = WhiteManKey[5], side = SideKey;
    NextRandom();
    DrawZobristKeys();
    InitEngineTables(1);
    EXPECT_EQ(WhiteManKey[5], wm5);
    EXPECT_EQ(SideKey, side);
}

TEST(ZobristKeys, CheckFindsNoCoincidenceInTheKeySetButFindsAPlantedOne) {
    InitEngineOnce();
    testing::internal::CaptureStdout();
    int errors = CheckAllZobristKeys(WhiteManKey) + CheckAllZobristKeys(WhiteKingKey) +
                 CheckAllZobristKeys(BlackManKey) + CheckAllZobristKeys(BlackKingKey);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(out, "");

    // Two tables whose pairs (1,2) have the same XOR.
    uint64_t a[kBoardCells], b[kBoardCells];
    for (int c = 0; c < kBoardCells; ++c) {
        a[c] = WhiteManKey[c];
        b[c] = BlackKingKey[c];
    }
    b[2] = a[1] ^ a[2] ^ b[1];
    testing::internal::CaptureStdout();
    errors = CheckZobristKeys(a, b);
    out = testing::internal::GetCapturedStdout();
    EXPECT_GE(errors, 1);
    EXPECT_NE(out.find("error\n"), std::string::npos);
}

}  // namespace
