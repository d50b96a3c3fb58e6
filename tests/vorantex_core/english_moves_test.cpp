// English-checkers move generation.
#include "test_support.h"

namespace {

using namespace vxtest;

// Each test starts with the engine initialised once and the move list reset, so MoveStackFree
// starts at MoveStack.
class EnglishMoves : public ::testing::Test {
protected:
    void SetUp() override {
        InitEngineOnce();
        ResetMoveList();
    }
};

// One generator case. The expected texts are compared element by element, so their order must be
// the order in which the generator appends the records.
struct GenCase {
    const char* what;
    std::string position;  // side character decides whose moves
    bool captures;         // captures or quiet moves
    std::vector<std::string> moves;  // in generation order
};

// Empties the move list, runs the quiet or capture generator of the chosen colour, and returns the
// texts of the records listed from MoveStack. Because the list is emptied first, the index of a
// text in the result is also the index of its record in MoveStack.
std::vector<std::string> Generate(bool white, bool captures) {
    ResetMoveList();
    if (white)
        captures ? GenWhiteCaptures() : GenWhiteMoves();
    else
        captures ? GenBlackCaptures() : GenBlackMoves();
    return TextsFrom(MoveStack);
}

TEST_F(EnglishMoves, GeneratorCases) {
    const GenCase cases[] = {
        {"white man on a7 steps to b8", PositionOf({"a7"}, {}, {"f6"}, {}, 'w'), false, {"a7b8"}},
        {"white men step up-left first, in list order", PositionOf({"c3", "a1"}, {}, {"h8"}, {}, 'w'), false,
         {"c3b4", "c3d4", "a1b2"}},
        {"white king steps -5, -4, +4, +5", PositionOf({}, {"d4"}, {"h8"}, {}, 'w'), false,
         {"d4c5", "d4e5", "d4c3", "d4e3"}},
        {"black king steps +4, +5, -5, -4", PositionOf({"a1"}, {}, {}, {"d4"}, 'b'), false,
         {"d4c3", "d4e3", "d4c5", "d4e5"}},
        {"black man steps towards rank 1 only", PositionOf({"a1"}, {}, {"d4"}, {}, 'b'), false, {"d4c3", "d4e3"}},
        {"occupied and off-board targets are skipped", PositionOf({"a3", "b4"}, {}, {"c5"}, {}, 'w'), false,
         {"b4a5"}},
        {"a man jumping onto its last row stops there, crowned",
         PositionOf({"f6"}, {}, {"e7", "c7"}, {}, 'w'), true, {"f6:e7:d8"}},
        {"a man's sequence goes on while it can jump",
         PositionOf({"a1"}, {}, {"b2", "d4", "d6"}, {}, 'w'), true, {"a1:b2:d4:d6:c7"}},
        {"a man captures forwards only (black)", PositionOf({"c5", "e5"}, {}, {"d4"}, {}, 'b'), true, {}},
        {"a black man captures towards rank 1", PositionOf({"c3", "e3"}, {}, {"d4"}, {}, 'b'), true,
         {"d4:c3:b2", "d4:e3:f2"}},
        {"no capture: nothing appended", PositionOf({"c3"}, {}, {"f6"}, {}, 'w'), true, {}},
        {"a man cannot jump a piece of its own colour", PositionOf({"c3", "d4"}, {}, {"h8"}, {}, 'w'), true, {}},
        {"every complete sequence is one record, also two with one landing",
         PositionOf({"e1"}, {}, {"d2", "f2", "d4", "f4"}, {}, 'w'), true,
         {"e1:d2:d4:e5", "e1:f2:f4:e5"}},
        {"a king captures backwards and round a loop back to its origin (two ways round)",
         PositionOf({"d4", "f4", "f2", "d2"}, {}, {}, {"c3"}, 'b'), true,
         {"c3:d4:f4:f2:d2:c3", "c3:d2:f2:f4:d4:c3"}},
        {"a king lands twice on one empty square but never jumps a piece twice",
         PositionOf({}, {"b2"}, {"c3", "e5", "g5", "g3", "e3", "c5"}, {}, 'w'), true,
         {"b2:c3:c5:b6", "b2:c3:e5:g5:g3:e3:c5:b6", "b2:c3:e3:g3:g5:e5:c5:b6"}},
        {"a man's capture record keeps the flags it took",
         PositionOf({"d6"}, {}, {}, {"c7"}, 'w'), true, {"d6:c7:b8"}},
    };
    // The side character of each position sets SideToMove, which is 1 for White, so it passes
    // straight through as the white flag. Generation must also leave the board consistent,
    // including in the cases that yield nothing.
    for (const GenCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(PositionFromText(c.position.c_str()));
        EXPECT_EQ(Generate(SideToMove, c.captures), c.moves);
        EXPECT_TRUE(BoardConsistent()) << "generation leaves the board as it was";
    }
}

// Checks two things on the generated record: the promotion byte, which is 1 only when a man ends
// on its last row, and the content flag stored for each piece taken. For example, d6:c7:b8 over a
// black king gives promotion 1 and flags {CellBlackKing}, while a king stepping a7-b8 gives 0.
TEST_F(EnglishMoves, PromotionByteAndCapturedFlags) {
    struct Case {
        const char* what;
        std::string position;
        bool captures;
        const char* move;
        uint8_t promotion;
        std::vector<uint32_t> capturedFlags;
    } cases[] = {
        {"white man a7-b8 is crowned", PositionOf({"a7"}, {}, {"f6"}, {}, 'w'), false, "a7b8", 1, {}},
        {"white king a7-b8 is not", PositionOf({}, {"a7"}, {"f6"}, {}, 'w'), false, "a7b8", 0, {}},
        {"white man c3-d4 is not", PositionOf({"c3"}, {}, {"f6"}, {}, 'w'), false, "c3d4", 0, {}},
        {"black man b2-a1 is crowned", PositionOf({"f6"}, {}, {"b2"}, {}, 'b'), false, "b2a1", 1, {}},
        {"black king b2-c1 is not", PositionOf({"f6"}, {}, {}, {"b2"}, 'b'), false, "b2c1", 0, {}},
        {"white man crowned by a capture of a king", PositionOf({"d6"}, {}, {}, {"c7"}, 'w'), true, "d6:c7:b8",
         1, {CellBlackKing}},
        {"white man taking two men without reaching rank 8", PositionOf({"a1"}, {}, {"b2", "d4"}, {}, 'w'),
         true, "a1:b2:d4:e5", 0, {CellBlackMan, CellBlackMan}},
        {"white man crowned at the end of a longer capture", PositionOf({"b4"}, {}, {"c5", "c7"}, {}, 'w'),
         true, "b4:c5:c7:b8", 1, {CellBlackMan, CellBlackMan}},
        {"black man crowned at the end of a capture", PositionOf({"f2"}, {}, {"g3"}, {}, 'b'), true, "g3:f2:e1",
         1, {CellWhiteMan}},
        {"black king taking a white king", PositionOf({"d2"}, {"f2"}, {}, {"e1"}, 'b'), true, "e1:f2:g3", 0,
         {CellWhiteKing}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(PositionFromText(c.position.c_str()));
        const std::vector<std::string> texts = Generate(SideToMove, c.captures);
        const auto found = std::find(texts.begin(), texts.end(), c.move);
        ASSERT_NE(found, texts.end()) << testing::PrintToString(texts);
        // Generate emptied the list first, so the position of the text in texts is the record's
        // index in MoveStack.
        const MoveRecord& m = MoveStack[found - texts.begin()];
        EXPECT_EQ(m.promotion, c.promotion);
        // The captured pointers end at the first null or after kMaxCaptures entries. When a record
        // is full, no null follows the last one.
        size_t n = 0;
        while (n < kMaxCaptures && m.captured[n]) ++n;
        ASSERT_EQ(n, c.capturedFlags.size());
        for (size_t k = 0; k < n; ++k) EXPECT_EQ(m.capturedFlags[k], c.capturedFlags[k]) << k;
    }
}

// White has seven opening moves, but only three records are free. The generator stores three,
// leaves no room, sets MoveStackOverflow, and a second call stores none. The flag is cleared and
// the list reset at the end so that later tests start with a normal stack.
TEST_F(EnglishMoves, AFullMoveStackDropsMovesInsteadOfOverrunning) {
    SetInitialPosition();
    MoveStackOverflow = false;
    MoveStackFree = MoveStack + kMoveStackSize - 3;
    EXPECT_EQ(GenWhiteMoves(), 3);
    EXPECT_EQ(MoveStackRoom(), 0);
    EXPECT_TRUE(MoveStackOverflow);
    EXPECT_EQ(GenWhiteMoves(), 0);
    MoveStackOverflow = false;
    ResetMoveList();
}

// Published counts of English checkers move paths from the start position.
// The generator lists every complete capture sequence as its own record,
// including sequences that take the same pieces in another order; such
// duplicates first change the count at depth 12, so counting the records as
// listed matches the published figures at these depths.
const uint64_t kPublishedPerft[] = {1, 7, 49, 302, 1469, 7361, 36768, 179740, 845931, 3963680, 18391564};

// Each depth from 0 to 8 must match its published count, e.g. 302 paths at depth 3. Afterwards the
// snapshot must equal the one from before and the free pointer must be back at MoveStack, which
// shows every make was undone and every record released.
TEST_F(EnglishMoves, PerftFromTheStartMatchesPublishedCountsToDepth8) {
    SetInitialPosition();
    const Snapshot before = TakeSnapshot();
    for (int depth = 0; depth <= 8; ++depth) EXPECT_EQ(Perft(depth), kPublishedPerft[depth]) << "depth " << depth;
    EXPECT_TRUE(TakeSnapshot() == before);
    EXPECT_EQ(MoveStackFree, MoveStack);
}

// Depth 9 on its own test: 3963680 paths from the start position.
TEST_F(EnglishMoves, PerftFromTheStartDepth9) {
    SetInitialPosition();
    EXPECT_EQ(Perft(9), kPublishedPerft[9]);
}

// Depth 10: 18391564 paths, the last published figure in the table.
TEST_F(EnglishMoves, PerftFromTheStartDepth10) {
    SetInitialPosition();
    EXPECT_EQ(Perft(10), kPublishedPerft[10]);
}

}  // namespace
