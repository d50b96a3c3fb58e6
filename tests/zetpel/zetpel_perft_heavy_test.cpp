// Perft to depth 8 from the initial position (long tests).
#include <gtest/gtest.h>

#include "board.h"

TEST(ZetpelPerftHeavy, InitialPositionDepth8) {
    zetpel::ResetBoard();
    EXPECT_EQ(zetpel::Perft(8), 929905u);
}
