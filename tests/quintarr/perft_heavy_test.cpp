// Perft of the start position at depth 8: the published Russian-draughts
// count, every capture order counted.
#include "quintarr_test_support.h"

namespace {

TEST(QuintarrPerftHeavy, StartPositionDepth8) {
    const qtest::Placed s = qtest::FromText("bbbbbbbbbbbb........wwwwwwwwwwwww");
    EXPECT_EQ(quintarr::Perft(s.pos, s.side, 8), 929905u);
}

}  // namespace
