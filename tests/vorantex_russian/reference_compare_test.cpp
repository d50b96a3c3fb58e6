// The engine's Russian move generation, make and unmake checked against the
// plain reference generator of draughts_reference.h and against the published
// Russian-draughts perft counts of the start position.
#include "random_positions.h"
#include "russian_test_support.h"

namespace {

using namespace vxtest;

const char* const kStart = "bbbbbbbbbbbb........wwwwwwwwwwwww";

// The square index (row * 8 + column) of an engine cell.
int SquareOfCell(const BoardCell* cell) {
    const int c = CellIndex(cell);
    for (int i = 0; i < 64; ++i)
        if (CellTable[i] == c) return i;
    return -1;
}

rref::Move ReferenceMoveOf(const MoveRecord& m) {
    rref::Move r{SquareOfCell(m.from), SquareOfCell(m.to), {}, m.promotion != 0};
    for (int k = 0; k < kMaxCaptures && m.captured[k]; ++k) r.taken.push_back(SquareOfCell(m.captured[k]));
    return r;
}

class RussianReference : public ::testing::Test {
protected:
    void SetUp() override {
        InitEngineOnce();
        ResetMoveList();
        MoveStackOverflow = false;
    }
};

// Published Russian-draughts perft of the start position, every capture
// sequence counted once (two sequences taking the same pieces in another
// order count twice); depths 1-7 are also those of pool checkers.
TEST_F(RussianReference, PerftFromTheStartPosition) {
    const uint64_t published[] = {7, 49, 302, 1469, 7482, 37986, 190146, 929905};
    ASSERT_TRUE(PositionFromText(kStart));
    const Snapshot before = TakeSnapshot();
    const rref::Position start = rref::FromText(kStart);
    for (int depth = 1; depth <= 8; ++depth) {
        SCOPED_TRACE(depth);
        EXPECT_EQ(Perft(depth), published[depth - 1]);
        EXPECT_EQ(rref::Perft(start, depth), published[depth - 1]) << "the reference generator";
        EXPECT_TRUE(TakeSnapshot() == before);
        EXPECT_EQ(MoveStackFree, MoveStack);
    }
    EXPECT_FALSE(MoveStackOverflow);
}

// Positions taken from random games from the start and scattered positions
// rich in kings: the engine lists exactly the reference's captures and quiet
// moves (as multisets of origin, captured squares in order, landing square
// and crowning) and leaves the board as it was.
TEST_F(RussianReference, MovesOfRandomPositionsMatchTheReference) {
    std::mt19937 rng(20240611);
    std::vector<std::string> positions;
    // Random games.
    for (int game = 0; game < 100; ++game) {
        rref::Position p = rref::FromText(kStart);
        for (int ply = 0; ply < 120; ++ply) {
            positions.push_back(rref::ToText(p));
            const std::vector<rref::Move> moves = rref::Generator(p).LegalMoves();
            if (moves.empty()) break;
            p = rref::Apply(p, moves[rng() % moves.size()]);
        }
    }
    // Scattered pieces, many of them kings, up to the 16 a piece list holds.
    for (int k = 0; k < 3000; ++k) {
        const bool many = k % 10 == 0;
        const int whites = many ? 13 + static_cast<int>(rng() % 4) : 1 + static_cast<int>(rng() % 12);
        const int blacks = 1 + static_cast<int>(rng() % 12);
        const int kingPercent = 15 * static_cast<int>(rng() % 5);
        std::string s = rref::ScatteredPosition(rng, whites, blacks, kingPercent);
        if (k % 2) {
            // The same with the colours' counts exchanged.
            s = rref::ScatteredPosition(rng, blacks, whites, kingPercent);
        }
        positions.push_back(s);
    }

    int crownedGoingOn = 0, longKingCaptures = 0, sameSetTwice = 0, compared = 0;
    for (const std::string& text : positions) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(PositionFromText(text.c_str()));
        const Snapshot before = TakeSnapshot();
        rref::Generator reference(rref::FromText(text));
        const std::vector<rref::Move> refCaptures = reference.Captures();
        const std::vector<std::string> captures = GenerateRussian(true);
        ASSERT_EQ(Sorted(captures), Sorted(ReferenceTexts(refCaptures)));
        ASSERT_EQ(Sorted(GenerateRussian(false)), Sorted(ReferenceTexts(reference.QuietMoves())));
        ASSERT_TRUE(TakeSnapshot() == before);
        ASSERT_FALSE(MoveStackOverflow);
        ++compared;
        // What the positions exercised.
        std::vector<std::string> sets;
        for (const rref::Move& m : refCaptures) {
            const char piece = rref::FromText(text).sq[m.from];
            // Crowned on the way: the capture crowned a man and ends off the
            // last ranks.
            if (m.crowned && m.to / 8 != 0 && m.to / 8 != 7) ++crownedGoingOn;
            if ((piece == 'W' || piece == 'B') && m.taken.size() >= 4) ++longKingCaptures;
            std::vector<int> set = m.taken;
            std::sort(set.begin(), set.end());
            std::string key = std::to_string(m.from) + "-" + std::to_string(m.to);
            for (int t : set) key += "," + std::to_string(t);
            sets.push_back(key);
        }
        std::sort(sets.begin(), sets.end());
        sameSetTwice += static_cast<int>(sets.end() - std::unique(sets.begin(), sets.end()));
    }
    EXPECT_GT(compared, 6000);
    EXPECT_GT(crownedGoingOn, 0) << "no position crowned a man on the way";
    EXPECT_GT(longKingCaptures, 0) << "no king took four or more pieces";
    EXPECT_GT(sameSetTwice, 0) << "no position had two orders of one capture";
}

// Perft from scattered positions, where kings and crowning captures are
// common: the engine's make, unmake and generation together against the
// reference.
TEST_F(RussianReference, PerftOfScatteredPositions) {
    std::mt19937 rng(77);
    for (int k = 0; k < 60; ++k) {
        const std::string text =
            rref::ScatteredPosition(rng, 2 + static_cast<int>(rng() % 7), 2 + static_cast<int>(rng() % 7), 30);
        SCOPED_TRACE(text);
        ASSERT_TRUE(PositionFromText(text.c_str()));
        EXPECT_EQ(Perft(3), rref::Perft(rref::FromText(text), 3));
    }
}

// Random games played with the engine's moves: every legal move of every
// position is made and taken back; the position after it is the one the
// reference's rules give, its key and material are those of a fresh count,
// and unmaking restores board, lists, key and material. At the end the whole
// game is taken back move by move.
TEST_F(RussianReference, MakeAndUnmakeRoundTripsOnRandomGames) {
    std::mt19937 rng(4242);
    for (int game = 0; game < 50; ++game) {
        const std::string startText = game % 2 ? std::string(kStart)
                                               : rref::ScatteredPosition(rng, 2 + static_cast<int>(rng() % 10),
                                                                         2 + static_cast<int>(rng() % 10), 25);
        SCOPED_TRACE(startText);
        ASSERT_TRUE(PositionFromText(startText.c_str()));
        const Snapshot start = TakeSnapshot();
        std::vector<MoveRecord> played;
        for (int ply = 0; ply < 150; ++ply) {
            ResetMoveList();
            const int count = GenLegalMovesRussian();
            if (count == 0) break;
            const std::string text = CurrentPositionText();
            const rref::Position here = rref::FromText(text);
            const Snapshot before = TakeSnapshot();
            for (MoveRecord* m = MoveStack; m < MoveStack + count; ++m) {
                SCOPED_TRACE(RussianText(*m));
                MakeMove(m, 1);
                SideToMove ^= 1;
                ASSERT_EQ(CurrentPositionText(), rref::ToText(rref::Apply(here, ReferenceMoveOf(*m))));
                ASSERT_EQ(PositionKey, KeyOfPosition());
                ASSERT_EQ(Material, MaterialFromBoard());
                ASSERT_TRUE(BoardConsistent());
                SideToMove ^= 1;
                UnmakeMove(m);
                ASSERT_TRUE(TakeSnapshot() == before);
                ASSERT_TRUE(BoardConsistent());
            }
            const MoveRecord chosen = MoveStack[rng() % count];
            played.push_back(chosen);
            MakeMove(&chosen, 0);
            SideToMove ^= 1;
        }
        for (auto m = played.rbegin(); m != played.rend(); ++m) {
            SideToMove ^= 1;
            UnmakeMove(&*m);
        }
        EXPECT_TRUE(TakeSnapshot() == start);
        EXPECT_TRUE(BoardConsistent());
    }
}

}  // namespace
