// Perft to depth 8 from the initial position (slow under the sanitizers).
#include <gtest/gtest.h>

#include "board.h"
#include "pomix_test_support.h"

TEST(PomixPerftHeavy, DepthEightFromTheInitialPosition) {
    const uint64_t expected = pomix::kRules == pomix::kBrazil    ? 907836
                              : pomix::kRules == pomix::kRussian ? 929905
                                                                 : 929902;
    pomix::LoadPosition(pomix_test::kStart);
    EXPECT_EQ(pomix::Perft(8), expected) << pomix_test::BuildName();
}
