// The Pomix move generators of each rule build against published perft
// counts and, move by move, against the shared reference rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "board.h"
#include "pomix_test_support.h"

using namespace pomix;
using namespace pomix_test;

namespace {

// Loads the text into the engine's board and counts the leaf nodes Perft reaches at the given
// depth.
uint64_t EnginePerft(const std::string& position, int depth) {
    LoadPosition(position.c_str());
    return Perft(depth);
}

// Published perft counts from the initial position (every capture order
// counted), depths 1..7.
std::vector<uint64_t> StartCounts() {
    // The Brazilian counts match the others through depth 4 (1469) and first differ at depth 5
    // (7473 against 7482).
    if (kRules == kBrazil) return {7, 49, 302, 1469, 7473, 37628, 187302};
    return {7, 49, 302, 1469, 7482, 37986, 190146};
}

TEST(PomixMoves, PerftFromTheInitialPosition) {
    const std::vector<uint64_t> expected = StartCounts();
    for (int depth = 1; depth <= 7; ++depth)
        EXPECT_EQ(EnginePerft(kStart, depth), expected[depth - 1]) << BuildName() << " depth " << depth;
}

// Each count array holds depths 1..5 for one build. An empty root list means that build's root
// moves are not checked.
struct SmallPosition {
    const char* name;
    const char* text;
    uint64_t pool[5], russian[5], brazil[5];
    // Root move texts per build.
    std::vector<std::string> poolRoot, russianRoot, brazilRoot;
};

// Small positions with their counts from an independent rules script, d1..d5.
const SmallPosition kSmall[] = {
    {"P1 crowning during a capture", "...b.bb...w....b....ww..........w", {2, 8, 35, 137, 508},
     {3, 11, 77, 261, 1666}, {1, 3, 15, 45, 203}, {"f6:e7:c7:b6", "f6:g5:h4"},
     {"f6:e7:c7:b6", "f6:e7:c7:a5", "f6:g5:h4"}, {"f6:e7:c7:b6"}},
    {"P2 majority", "..bb.....b......b...w..b...w.ww.w", {2, 7, 19, 66, 288}, {2, 7, 19, 66, 288},
     {1, 1, 1, 3, 13}, {}, {}, {}},
    {"P3 kings", "B........bbW.b.bbb..w.www....W..w", {1, 3, 19, 74, 259}, {1, 3, 19, 74, 259},
     {1, 3, 19, 70, 237}, {}, {}, {}},
    {"P4 king branches", ".b...b.bb.....b......b.....wW.www", {2, 11, 97, 495, 3789}, {2, 11, 97, 495, 3789},
     {1, 4, 44, 207, 1984}, {"a1:c3:b6:a7", "a1:c3:e5:g7:h8"}, {"a1:c3:b6:a7", "a1:c3:e5:g7:h8"},
     {"a1:c3:e5:g7:h8"}},
};

// Move lists are 1-based, so moves 1..n are turned into texts. The texts are sorted so they can be
// compared with a sorted expected list.
std::vector<std::string> RootTexts(const std::string& position) {
    LoadPosition(position.c_str());
    const int n = GenerateMoves();
    std::vector<std::string> out;
    char text[kMoveTextSize];
    for (int i = 1; i <= n; ++i) {
        MoveText(CurrentPly().moves[i], text);
        out.push_back(text);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The same expected counts check both the engine and the reference rules. In P1 the depth-1 counts
// (2 pool, 3 Russian, 1 Brazilian) equal the sizes of the root lists.
TEST(PomixMoves, SmallPositionsPerftAndRootMoves) {
    for (const SmallPosition& p : kSmall) {
        const uint64_t* expected = kRules == kBrazil ? p.brazil : kRules == kRussian ? p.russian : p.pool;
        for (int depth = 1; depth <= 5; ++depth) {
            EXPECT_EQ(EnginePerft(p.text, depth), expected[depth - 1]) << p.name << " depth " << depth;
            EXPECT_EQ(rref::Perft(rref::FromText(p.text), depth, ReferenceRules()), expected[depth - 1])
                << "reference, " << p.name << " depth " << depth;
        }
        // A copy is taken because sorting must not change the shared table.
        std::vector<std::string> root = kRules == kBrazil ? p.brazilRoot : kRules == kRussian ? p.russianRoot : p.poolRoot;
        if (root.empty()) continue;
        std::sort(root.begin(), root.end());
        EXPECT_EQ(RootTexts(p.text), root) << p.name;
    }
}

TEST(PomixMoves, AgreesWithTheReferenceOnRandomKingRichPositions) {
    // The seed differs by build, so each rules build draws its own sample.
    std::mt19937 rng(1234 + kRules);
    // What the agreeing lists held: the sample must reach the hard cases.
    int captures = 0, kingCaptures = 0, longCaptures = 0, crowningCaptures = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::string position = RandomPosition(rng);
        const auto engine = EngineMoves(position);
        const auto reference = ReferenceMoves(position);
        ASSERT_EQ(Describe(engine), Describe(reference)) << position;
        for (const NeutralMove& m : engine) {
            if (m.taken.empty()) continue;
            ++captures;
            // from is an index into the position text, so the letter there tells whether a king
            // made the capture.
            const char piece = position[static_cast<size_t>(m.from)];
            kingCaptures += piece == 'W' || piece == 'B';
            longCaptures += m.taken.size() >= 3;
            crowningCaptures += m.crowned;
        }
    }
    // The thresholds make sure the agreement covers king captures, captures of three or more
    // pieces and crowning captures, not only simple moves.
    EXPECT_GT(captures, 4000) << "the sample should be rich in captures";
    EXPECT_GT(kingCaptures, 3000);
    EXPECT_GT(longCaptures, 300);
    EXPECT_GT(crowningCaptures, 100);
    std::printf("%d captures: %d by kings, %d of three or more pieces, %d crowning\n", captures, kingCaptures,
                longCaptures, crowningCaptures);
}

TEST(PomixMoves, AgreesWithTheReferenceAlongRandomGames) {
    std::mt19937 rng(99 + kRules);
    for (const std::string& position : RandomGamePositions(rng, 40, 120)) {
        const auto engine = EngineMoves(position);
        const auto reference = ReferenceMoves(position);
        ASSERT_EQ(Describe(engine), Describe(reference)) << position;
    }
}

// Make and unmake restore the board, the counts and the side exactly.
TEST(PomixMoves, MakeUnmakeRestoresThePosition) {
    std::mt19937 rng(7);
    for (int i = 0; i < 500; ++i) {
        const std::string position = RandomPosition(rng);
        LoadPosition(position.c_str());
        // The whole 256-byte board is copied and compared after each undo, so a change to any cell
        // fails the test, not only a change to the 32 playing squares.
        uint8_t board[256];
        memcpy(board, Board, sizeof board);
        const uint8_t w = WhiteCount, b = BlackCount, side = SideToMove;
        const int n = GenerateMoves();
        // Each move is made and unmade in turn from the same list. Every undo must restore the
        // board before the next move is tried.
        for (int m = 1; m <= n; ++m) {
            MakeMove(m);
            UnmakeMove();
            ASSERT_EQ(memcmp(board, Board, sizeof board), 0) << position;
            ASSERT_EQ(WhiteCount, w);
            ASSERT_EQ(BlackCount, b);
            ASSERT_EQ(SideToMove, side);
        }
    }
}

// The position has a white king on b8 and Black to move with no pieces. The preset 77 and 1 act as
// markers: they show that no generator touched the list.
TEST(PomixMoves, GeneratorsLeaveTheListAloneWhenASideHasNoPieces) {
    LoadPosition("W...............................b");
    CurrentPly().count = 77;
    CurrentPly().listReady = 1;
    EXPECT_EQ(GenerateMoves(), 0);
    EXPECT_EQ(GenerateCaptures(), 0);
    EXPECT_EQ(GeneratePromotions(), 0);
    EXPECT_EQ(CurrentPly().count, 77);
    EXPECT_EQ(CurrentPly().listReady, 1);
}

TEST(PomixMoves, PromotionMovesOfAManOnItsSeventhRank) {
    // White man on c7 (square 5 of the text), both forward squares empty;
    // a black man far away.
    LoadPosition(".....w.........................bw");
    // Only the two forward steps onto the crowning row count here. The black man on g1 plays no
    // part.
    ASSERT_EQ(GeneratePromotions(), 2);
    char text[kMoveTextSize];
    MoveText(CurrentPly().moves[1], text);
    EXPECT_STREQ(text, "c7b8");  // the +15 step first
    MoveText(CurrentPly().moves[2], text);
    EXPECT_STREQ(text, "c7d8");
    // after holds the piece as it stands once the move is made, here a king.
    EXPECT_EQ(CurrentPly().moves[1].after, kWhiteKing);
    EXPECT_EQ(CurrentPly().listReady, 0);
}

TEST(PomixMoves, OrderingRoutines) {
    LoadPosition(kStart);
    ASSERT_EQ(GenerateMoves(), 7);
    PlyRecord& ply = CurrentPly();
    // Index 0 is unused. 0xFFFFFFF0 is the largest value as unsigned, so move 4 sorts first, then
    // 2 and 5 (9), then 1, 3 and 7 (5), then 6 (1).
    const uint32_t scores[8] = {0, 5, 9, 5, 0xFFFFFFF0u, 9, 1, 5};
    for (int i = 1; i <= 7; ++i) ply.score[i] = scores[i];
    SortOrder();
    // Descending as unsigned, equal scores in generation order.
    const uint16_t expected[8] = {0, 4, 2, 5, 1, 3, 7, 6};
    for (int k = 1; k <= 7; ++k) EXPECT_EQ(ply.order[k], expected[k]) << k;
    // The argument is a position in the order. Position 5 holds move 3, which goes to the front
    // while positions 1..4 shift down one.
    MoveToFront(5);  // move 3 to the front
    const uint16_t after[8] = {0, 3, 4, 2, 5, 1, 7, 6};
    for (int k = 1; k <= 7; ++k) EXPECT_EQ(ply.order[k], after[k]) << k;
    // PromoteMove takes a move number, not a position, and moves that move to the front: 6 ends
    // first and 3 second.
    PromoteMove(42);  // not in the list: nothing changes
    for (int k = 1; k <= 7; ++k) EXPECT_EQ(ply.order[k], after[k]) << k;
    PromoteMove(6);
    EXPECT_EQ(ply.order[1], 6);
    EXPECT_EQ(ply.order[2], 3);
}

}  // namespace
