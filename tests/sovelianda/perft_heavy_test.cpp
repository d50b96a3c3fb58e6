// The published Russian-draughts perft count of depth 8 from the start
// position (slow; the shallower depths are in the core tests).
#include "test_support.h"

namespace {

TEST(SoveliandaPerftHeavy, DepthEight) {
    sovtest::LoadPosition(sovtest::kStart);
    EXPECT_EQ(sov::Perft(8), 929905u);
}

}  // namespace
