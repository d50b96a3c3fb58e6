// The move generator: the list order of the fixed cases, the capture rules,
// the incremental keys, perft from the start position against the published
// counts, and move-by-move agreement with the shared reference generator.
#include <algorithm>
#include <random>

#include "quintarr_test_support.h"
#include "random_positions.h"

namespace {

using namespace qtest;

const char* const kStart = "bbbbbbbbbbbb........wwwwwwwwwwwww";

std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

std::vector<std::string> ReferenceTexts(const std::string& text) {
    std::vector<std::string> out;
    for (const rref::Move& m : rref::Generator(rref::FromText(text)).LegalMoves()) out.push_back(rref::MoveText(m));
    return out;
}

TEST(QuintarrMoves, StartPositionInGeneratorOrder) {
    EXPECT_EQ(MoveTexts(FromText(kStart)),
              (std::vector<std::string>{"c3b4", "e3d4", "g3f4", "a3b4", "c3d4", "e3f4", "g3h4"}));
    std::string black = kStart;
    black[32] = 'b';
    // Black: the SW pass, then the SE pass, each by ascending destination.
    EXPECT_EQ(MoveTexts(FromText(black)),
              (std::vector<std::string>{"b6a5", "d6c5", "f6e5", "h6g5", "b6c5", "d6e5", "f6g5"}));
}

TEST(QuintarrMoves, CrowningMovesGoToTheHeadLastFoundFirst) {
    EXPECT_EQ(MoveTexts(FromText(Text({"wc7", "we3", "bh6"}, 'w'))),
              (std::vector<std::string>{"c7d8+", "c7b8+", "e3d4", "e3f4"}));
    // Black crowns on row 1; kings follow the men.
    EXPECT_EQ(MoveTexts(FromText(Text({"bd2", "Bh8", "wa7"}, 'b'))),
              (std::vector<std::string>{"d2e1+", "d2c1+", "h8g7", "h8f6", "h8e5", "h8d4", "h8c3", "h8b2", "h8a1"}));
}

TEST(QuintarrMoves, CaptureCases) {
    struct Case {
        const char* what;
        std::string position;
        std::vector<std::string> moves;  // in list order
    } cases[] = {
        {"a man crowned mid-capture goes on as a king",
         Text({"wf6", "be7", "bc7"}, 'w'),
         {"f6:e7:c7:b6+", "f6:e7:c7:a5+"}},
        {"a man takes in all four directions, NW pass first",
         Text({"wd4", "bc5", "be5", "bc3", "be3"}, 'w'),
         {"d4:c5:b6", "d4:e5:f6", "d4:e3:f2", "d4:c3:b2"}},
        {"a king with no further capture stops on any square behind, nearest first",
         Text({"Wa1", "bc3"}, 'w'),
         {"a1:c3:d4", "a1:c3:e5", "a1:c3:f6", "a1:c3:g7", "a1:c3:h8"}},
        {"a king must stop where the capture goes on",
         Text({"Wa1", "bc3", "bg5"}, 'w'),
         {"a1:c3:g5:h4"}},
        {"a man that goes round a ring lands on its own square",
         Text({"wc3", "bd4", "bd6", "bb6", "bb4"}, 'w'),
         {"c3:b4:b6:d6:d4:c3", "c3:d4:d6:b6:b4:c3"}},
        {"a black man crowned on row 1 goes on as a king",
         Text({"bc3", "wd2", "wf2", "Wh8"}, 'b'),
         {"c3:d2:f2:g3+", "c3:d2:f2:h4+"}},
        {"men before kings; the men's NW pass before their NE pass",
         Text({"Wa1", "wc3", "wg3", "bd4", "bf4"}, 'w'),
         {"g3:f4:e5", "c3:d4:e5"}},
        {"a man's captures before a king's",
         Text({"Wa1", "bc3", "wg3", "bf4"}, 'w'),
         {"g3:f4:e5", "a1:c3:d4", "a1:c3:e5", "a1:c3:f6", "a1:c3:g7", "a1:c3:h8"}},
        {"a king after a NE jump tries SE before NW; later continuations take new slots",
         Text({"Wa1", "bc3", "be3", "bc5"}, 'w'),
         {"a1:c3:e3:f2", "a1:c3:e3:g1", "a1:c3:c5:b6", "a1:c3:c5:a7"}},
    };
    // The list order decides which of two matching moves the move-text
    // matchers take, so it is compared as it stands.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MoveTexts(FromText(c.position)), c.moves);
        EXPECT_EQ(Sorted(MoveTexts(FromText(c.position))), Sorted(ReferenceTexts(c.position)));
    }
}

TEST(QuintarrMoves, TakenPiecesBlockAndTheStartSquareIsFree) {
    // The king on a1 takes c3 and b6 ... and comes back towards the line that
    // holds the taken pieces: it stops in front of them.
    const std::vector<std::string> positions = {
        Text({"Wa1", "bc3", "be7", "bf6", "bc5"}, 'w'),
        Text({"We1", "bd2", "bb4", "bd6", "bf4"}, 'w'),
        Text({"Wd4", "bc5", "bc3", "be3", "be5", "bf6"}, 'w'),
        Text({"Bh8", "wg7", "we5", "wc5", "wc3", "we3"}, 'b'),
    };
    for (const std::string& p : positions) {
        SCOPED_TRACE(p);
        EXPECT_EQ(Sorted(MoveTexts(FromText(p))), Sorted(ReferenceTexts(p)));
    }
    // Two sequences that take the same pieces and end on the same square
    // both stand in the list (the ring above ends on c3 both ways).
    const auto ring = MoveTexts(FromText(Text({"wc3", "bd4", "bd6", "bb6", "bb4"}, 'w')));
    EXPECT_EQ(ring.size(), 2u);
}

// Keys change incrementally by the key rule: the moved pieces' keys, the
// taken pieces' keys and the side key once per move.
void CheckKeys(const Placed& s) {
    MoveList list;
    const int n = GenerateLegalMoves(s.pos, s.side, list);
    for (int i = 0; i < n; ++i) {
        const uint64_t expected = PieceKey(list[i].pos) ^ (s.side == kWhite ? SideKey : 0);
        EXPECT_EQ(list[i].pos.key, expected);
        EXPECT_EQ(list[i].pos.white & list[i].pos.black, 0u);
        EXPECT_EQ(list[i].pos.kings & ~(list[i].pos.white | list[i].pos.black), 0u);
    }
}

TEST(QuintarrPerft, StartPositionMatchesThePublishedCounts) {
    const uint64_t published[] = {7, 49, 302, 1469, 7482, 37986, 190146};
    const Placed s = FromText(kStart);
    for (int depth = 1; depth <= 7; ++depth) EXPECT_EQ(Perft(s.pos, s.side, depth), published[depth - 1]) << depth;
}

TEST(QuintarrMoves, AgreeWithTheReferenceOnRandomPositions) {
    std::mt19937 rng(6102);
    std::vector<std::string> corpus;
    // Scattered pieces, 1-12 a side, about half of them kings.
    for (int i = 0; i < 3000; ++i) corpus.push_back(rref::KingRichPosition(rng, 12, 50));
    // And positions of random games from the start, where men crown.
    for (const std::string& p : rref::RandomGamePositions(rng, 60, 120)) corpus.push_back(p);
    int compared = 0, captures = 0, longLists = 0;
    for (const std::string& text : corpus) {
        const Placed s = FromText(text);
        const auto mine = MoveTexts(s);
        const auto reference = ReferenceTexts(text);
        ASSERT_EQ(Sorted(mine), Sorted(reference)) << text;
        CheckKeys(s);
        ++compared;
        if (!mine.empty() && mine[0].find(':') != std::string::npos) ++captures;
        if (mine.size() > 40) ++longLists;
    }
    EXPECT_GT(captures, 500);
    EXPECT_GT(longLists, 0) << "the corpus should hold lists longer than 40 moves";
    RecordProperty("positions", compared);
}

TEST(QuintarrMoves, ManyKingsMakeLongListsWithNothingDropped) {
    const std::string text = Text({"Wc3", "Wf2", "Wd6", "Wg5", "Wb4", "We7", "Wa1", "Wh6", "Wc1", "bh8", "bb8"}, 'w');
    const auto mine = MoveTexts(FromText(text));
    EXPECT_GT(mine.size(), 40u);
    EXPECT_EQ(Sorted(mine), Sorted(ReferenceTexts(text)));
}

}  // namespace
