// The pool build plays exactly the host's rules: its move lists equal the
// host generator's, move set by move set, on random positions.
#include <gtest/gtest.h>

#include <random>

#include "pomix_test_support.h"
#include "rules.h"

namespace {

using pomix_test::NeutralMove;

// Finds which index of the 32-square position text a host cell stands for by searching SquareOrder
// for the cell's number; -1 means the cell is on none of the 32 squares.
int SquareOfHostCell(const BoardCell* cell) {
    const int c = CellNumber(cell);
    for (int i = 0; i < 32; ++i)
        if (SquareOrder[i] == c) return i;
    return -1;
}

// Loads the text into the host's cleared board, takes the host's legal moves and turns each into a
// neutral move of text indexes, with its taken squares in list order up to the first null or
// kMaxCaptures. Sorting removes generation order, so two lists compare as sets.
std::vector<NeutralMove> HostMoves(const std::string& position) {
    ClearBoard();
    PositionStringToBoard(position.c_str());
    const int n = GenerateLegalMoves();
    EXPECT_FALSE(HostMoveListOverflow);
    std::vector<NeutralMove> out;
    for (int i = 0; i < n; ++i) {
        const MoveRecord& m = HostMoveList[i];
        NeutralMove nm{SquareOfHostCell(m.from), SquareOfHostCell(m.to), {}, m.promotion != 0};
        for (int j = 0; j < kMaxCaptures && m.captured[j]; ++j) nm.taken.push_back(SquareOfHostCell(m.captured[j]));
        out.push_back(nm);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The sample is 4000 random positions plus positions reached along random games, and every one
// must give identical move sets from the engine and the host.
TEST(PomixPoolAgainstHost, MoveSetsEqualOnRandomPositions) {
    std::mt19937 rng(2026);
    int captures = 0;
    std::vector<std::string> positions;
    for (int i = 0; i < 4000; ++i) positions.push_back(pomix_test::RandomPosition(rng));
    for (const std::string& p : pomix_test::RandomGamePositions(rng, 30, 120)) positions.push_back(p);
    for (const std::string& position : positions) {
        const auto engine = pomix_test::EngineMoves(position);
        const auto host = HostMoves(position);
        ASSERT_EQ(pomix_test::Describe(engine), pomix_test::Describe(host)) << position;
        // Counts positions whose first sorted move takes pieces, so the test also proves the
        // sample reaches captures.
        if (!engine.empty() && !engine[0].taken.empty()) ++captures;
    }
    EXPECT_GT(captures, 500);
}

}  // namespace
