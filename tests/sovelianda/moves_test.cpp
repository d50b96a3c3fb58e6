// The engine's board, Russian move generation, make and unmake: published
// perft counts of the start position, move-by-move agreement with the
// independent reference generator of tests/oracles, and hand-made fixtures.
#include <cstdio>
#include <map>

#include "test_support.h"

namespace {

using namespace sovtest;

TEST(SoveliandaMoves, PerftFromTheStartPosition) {
    const uint64_t published[] = {7, 49, 302, 1469, 7482, 37986, 190146};
    LoadPosition(kStart);
    const Snapshot before = TakeSnapshot();
    for (int depth = 1; depth <= 7; ++depth) {
        EXPECT_EQ(sov::Perft(depth), published[depth - 1]) << "depth " << depth;
        EXPECT_TRUE(TakeSnapshot() == before);
    }
}

// Random positions (from random games, and scattered pieces rich in kings):
// the engine lists exactly the reference's moves, reports captures as the
// reference does, makes each move as the reference applies it and unmakes
// it back to the same position, sets and counts included.
TEST(SoveliandaMoves, AgreesWithTheReferenceOnRandomPositions) {
    std::mt19937 rng(8101);
    std::vector<std::string> positions = RandomGamePositions(rng, 40, 100);
    for (int k = 0; k < 4000; ++k) positions.push_back(KingRichPosition(rng));
    // What the comparison went through: moves made and unmade, captures by
    // kings, captures of three or more pieces, crownings during a capture.
    int movesMade = 0, withCaptures = 0, kingCaptures = 0, longCaptures = 0, crowningCaptures = 0;
    sov::MoveList moves;
    for (const std::string& text : positions) {
        SCOPED_TRACE(text);
        LoadPosition(text);
        const rref::Position p = rref::FromText(text);
        std::vector<rref::Move> expected = rref::Generator(p).LegalMoves();
        int captureCount = -1;
        const int n = sov::GenerateMoves(moves, captureCount);
        ASSERT_EQ(n, static_cast<int>(moves.size()));
        std::vector<std::string> want, got;
        for (const rref::Move& m : expected) want.push_back(rref::MoveText(m));
        for (const sov::CountedMove& m : moves) got.push_back(rref::MoveText(ToReference(m)));
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        ASSERT_EQ(got, want);
        const bool captures = !expected.empty() && !expected[0].taken.empty();
        EXPECT_EQ(captureCount, captures ? n : 0);
        withCaptures += captures;
        const Snapshot before = TakeSnapshot();
        for (const sov::CountedMove& m : moves) {
            const rref::Move r = ToReference(m);
            if (r.crowned && !r.taken.empty()) ++crowningCaptures;
            if (!r.taken.empty() && (m.FromCode() & sov::kKingBit)) ++kingCaptures;
            if (r.taken.size() >= 3) ++longCaptures;
            sov::MakeMove(m);
            const std::string after = PositionText();
            Snapshot made = TakeSnapshot();
            sov::BuildPieceSets();
            ASSERT_TRUE(TakeSnapshot() == made) << "sets and counts after " << HostText(m);
            ASSERT_EQ(after, rref::ToText(rref::Apply(p, r))) << HostText(m);
            sov::UnmakeMove(m);
            ASSERT_TRUE(TakeSnapshot() == before) << "unmake of " << HostText(m);
            ++movesMade;
        }
    }
    // The sample really exercises captures, long king captures and
    // crownings during a capture.
    EXPECT_GT(movesMade, 20000);
    EXPECT_GT(withCaptures, 2000);
    EXPECT_GT(kingCaptures, 4000);
    EXPECT_GT(longCaptures, 400);
    EXPECT_GT(crowningCaptures, 300);
    std::printf("%d moves made, %d positions with captures, %d king captures, %d of three or more pieces, "
                "%d crowning captures\n", movesMade, withCaptures, kingCaptures, longCaptures, crowningCaptures);
}

// Three plies deep from random king-rich positions: the engine's make and
// unmake over several plies give the reference's leaf counts.
TEST(SoveliandaMoves, PerftOfRandomPositionsMatchesTheReference) {
    std::mt19937 rng(3);
    for (int k = 0; k < 300; ++k) {
        const std::string text = KingRichPosition(rng);
        LoadPosition(text);
        const Snapshot before = TakeSnapshot();
        ASSERT_EQ(sov::Perft(3), rref::Perft(rref::FromText(text), 3)) << text;
        ASSERT_TRUE(TakeSnapshot() == before) << text;
    }
}

struct Fixture {
    const char* what;
    std::string position;
    std::vector<std::string> moves;  // in generation order
};

TEST(SoveliandaMoves, Fixtures) {
    const Fixture fixtures[] = {
        {"a king with several landing squares of which one goes on: only the continuing sequences",
         Pos({"Wa1", "bc3", "bf4"}, 'w'),
         {"a1:c3:f4:g3", "a1:c3:f4:h2"}},
        {"without a further jump every landing square, nearest first",
         Pos({"Wa1", "bc3"}, 'w'),
         {"a1:c3:d4", "a1:c3:e5", "a1:c3:f6", "a1:c3:g7", "a1:c3:h8"}},
        {"a king going on straight along its line makes one move per final square",
         Pos({"Wa1", "bc3", "bf6"}, 'w'),
         {"a1:c3:f6:g7", "a1:c3:f6:h8"}},
        {"a man crowned by its first jump captures on backwards as a king",
         Pos({"wb6", "bc7", "bf6"}, 'w'),
         {"b6:c7:f6:g5", "b6:c7:f6:h4"}},
        {"a black man crowned on rank 1 goes on as a king",
         Pos({"bg3", "wf2", "wc3"}, 'b'),
         {"g3:f2:c3:b4", "g3:f2:c3:a5"}},
        {"quiet king moves found before the capture are dropped",
         Pos({"Wh8", "we3", "bf4"}, 'w'),
         {"e3:f4:g5"}},
        {"the same pieces taken in two orders are two moves",
         Pos({"wc3", "bd4", "bd6", "bb6", "bb4"}, 'w'),
         {"c3:b4:b6:d6:d4:c3", "c3:d4:d6:b6:b4:c3"}},
        {"men step forwards only; a man reaching the last row by a quiet move",
         Pos({"wc7", "be5"}, 'w'),
         {"c7b8", "c7d8"}},
        {"black men step towards rank 1",
         Pos({"bc3", "wh8"}, 'b'),
         {"c3d2", "c3b2"}},
    };
    sov::MoveList moves;
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.what);
        LoadPosition(f.position);
        int captures = 0;
        sov::GenerateMoves(moves, captures);
        EXPECT_EQ(HostTexts(moves), f.moves);
    }
    // Crowning: the destination carries the king code.
    LoadPosition(Pos({"wc7", "be5"}, 'w'));
    int captures = 0;
    sov::GenerateMoves(moves, captures);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].FromCode(), sov::kWhiteMan);
    EXPECT_EQ(moves[0].ToCode(), sov::kWhiteKing);
    LoadPosition(Pos({"wb6", "bc7", "bf6"}, 'w'));
    sov::GenerateMoves(moves, captures);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].ToCode(), sov::kWhiteKing);
    EXPECT_EQ(moves[0].landing[0], sov::IndexToCell(1));  // d8
}

TEST(SoveliandaMoves, NodeGenerationListsTheOccupiedCells) {
    uint8_t occupied[33];
    sov::MoveList moves;
    int captures = -1;
    LoadPosition(std::string(32, '.') + "w");
    EXPECT_EQ(sov::GenerateNodeMoves(moves, occupied, captures), 0);
    EXPECT_EQ(occupied[0], 0);
    EXPECT_EQ(captures, 0);
    LoadPosition(Pos({"wc3", "Bh8", "ba7"}, 'b'));
    const int n = sov::GenerateNodeMoves(moves, occupied, captures);
    EXPECT_GT(n, 0);
    ASSERT_EQ(occupied[0], 3);
    EXPECT_EQ(sov::CellToIndex(occupied[1]), 3);   // h8
    EXPECT_EQ(sov::CellToIndex(occupied[2]), 4);   // a7
    EXPECT_EQ(sov::CellToIndex(occupied[3]), 21);  // c3
}

// Position texts are read only up to their end and never past 33
// characters; unknown characters are empty squares.
TEST(SoveliandaMoves, SetupReadsOnlyTheText) {
    const struct {
        std::string text;
        std::string board;
    } cases[] = {
        {kStart, kStart},
        {"bbbb", "bbbb............................b"},
        {"", "................................b"},
        {"bbbbbbbbbbbbxx.?..zzwwwwwwwwwwwwEXTRA", "bbbbbbbbbbbb........wwwwwwwwwwwwb"},
        {"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWw", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWw"},
    };
    for (const auto& c : cases) {
        // A heap copy of exactly the text's length, so that reading past its
        // end is caught by the address sanitizer.
        std::vector<char> copy(c.text.begin(), c.text.end());
        copy.push_back('\0');
        LoadPosition(kStart);
        sov::SetupFromText(copy.data());
        EXPECT_EQ(PositionText(), c.board) << c.text;
    }
    sov::SetupFromText(nullptr);
    EXPECT_EQ(PositionText(), std::string(32, '.') + "b");
}

// More pieces than the rules allow: a king that could take 13 pieces stops
// at the record's 12, and nothing overruns.
TEST(SoveliandaMoves, OverfullPositionsStayWithinTheRecord) {
    std::mt19937 rng(13);
    sov::MoveList moves;
    for (int k = 0; k < 2000; ++k) {
        std::string s(32, '.');
        for (int i = 0; i < 32; ++i) {
            const int r = static_cast<int>(rng() % 6);
            s[i] = r == 0 ? 'W' : r == 1 ? 'B' : r < 4 ? (rng() % 2 ? 'b' : 'w') : '.';
        }
        s += rng() % 2 ? 'w' : 'b';
        LoadPosition(s);
        const Snapshot before = TakeSnapshot();
        int captures = 0;
        sov::GenerateMoves(moves, captures);
        for (const sov::CountedMove& m : moves) {
            ASSERT_LE(m.Captures(), sov::kMaxCaptures);
            sov::MakeMove(m);
            sov::UnmakeMove(m);
        }
        ASSERT_TRUE(TakeSnapshot() == before) << s;
    }
}

}  // namespace
