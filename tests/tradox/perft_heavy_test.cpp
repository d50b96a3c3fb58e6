// Perft to depth 8 from the initial position (929905 leaves, every capture
// order counted).
#include <gtest/gtest.h>

#include "perft.h"

TEST(TradoxPerftHeavy, DepthEight) {
    tradox::Board b;
    int side;
    ASSERT_TRUE(tradox::BoardFromPositionString("bbbbbbbbbbbb........wwwwwwwwwwwww", b, side));
    EXPECT_EQ(tradox::Perft(b, side, 8), 929905u);
}
