// The static evaluation: hand-computed values and the colour symmetry.
#include <random>

#include "evaluate.h"
#include "quintarr_test_support.h"

namespace {

using namespace qtest;

TEST(QuintarrEvaluate, HandComputedValues) {
    struct Case {
        const char* what;
        std::string position;
        int white;  // the score for White; Black's is its negation
    } cases[] = {
        {"start position", "bbbbbbbbbbbb........wwwwwwwwwwwww", 0},
        {"king c3 against a man on h8 (no diagonal bonus, -row A for h8)", Text({"Wc3", "bh8"}, 'w'), 300 - 96},
        {"king c3 against a man on h6 (+30 for the long diagonal)", Text({"Wc3", "bh6"}, 'w'), 330 - 100},
        {"men on a1 and b2 lose row A each", Text({"wa1", "wb2", "Bh8"}, 'w'), 200 - 4 - 4 - 300},
        {"f4 with e5 and g5 empty; the black king holds the long diagonal", Text({"wf4", "Bh8"}, 'w'), 100 + 5 - 330},
        {"f4 with g5 taken; the man on f4 spoils the king's c1-h6", Text({"wf4", "Bg5"}, 'w'), 100 + 3 - 300},
        {"c7 next to a black king, b6 behind the empty b8", Text({"wc7", "wb6", "Bd8"}, 'w'), 200 + 3 + 12 - 300},
        {"a7 with a black piece on b8 takes row F", Text({"wa7", "Bb8"}, 'w'), 100 + 3 - 300 - 10},
        {"a7 with b8 free", Text({"wa7", "Bd8"}, 'w'), 100 + 18 - 300},
        {"a black man on e3 with f2, d2, e1 free, against a white king", Text({"be3", "Wh8"}, 'w'),
         330 - (100 + 8)},
        {"kings on g1-a7 and c1-h6", Text({"Wg1", "Bh6", "wa1"}, 'w'), 300 + 10 + 100 - 4 - (300 + 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Placed s = FromText(c.position);
        EXPECT_EQ(Evaluate(s.pos, kWhite), c.white);
        EXPECT_EQ(Evaluate(s.pos, kBlack), -c.white);
    }
}

TEST(QuintarrEvaluate, NoBlackPieceIsAWin) {
    const Placed s = FromText(Text({"wc3"}, 'w'));
    EXPECT_EQ(Evaluate(s.pos, kWhite), 4600);
    EXPECT_EQ(Evaluate(s.pos, kBlack), -4600);
}

TEST(QuintarrEvaluate, EOneAddsTheMenCount) {
    // Twelve white men with e1 among them: e1 adds 12; removing e1's man
    // (and putting it on a square without a term) changes the sum by that.
    std::string with = "........b...........wwwwwwwwwwwww";
    std::string without = with;
    without[30] = '.';  // e1
    without[16] = 'w';  // h5: no term
    const int a = Evaluate(FromText(with).pos, kWhite), b = Evaluate(FromText(without).pos, kWhite);
    EXPECT_EQ(a - b, 12);
}

TEST(QuintarrEvaluate, MoreThanTwelveMenStayInsideTheWeights) {
    // Only a set-up can give this; the weights of twelve men are used.
    const Placed s = FromText("b...wwwwwwwwwwwwwwwwwwwwwwwwwwwww");
    const int v = Evaluate(s.pos, kWhite);
    EXPECT_GT(v, 2000);
    EXPECT_LT(v, 3500);
}

TEST(QuintarrEvaluate, TurningTheBoardAndSwappingColoursSwapsTheSides) {
    std::mt19937 rng(6103);
    for (int i = 0; i < 5000; ++i) {
        std::string text(32, '.');
        for (char& c : text) {
            const unsigned r = rng() % 10;
            c = r < 3 ? 'w' : r < 6 ? 'b' : r == 6 ? 'W' : r == 7 ? 'B' : '.';
        }
        const Placed s = FromText(text + "w");
        if (!s.pos.white || !s.pos.black) continue;
        const Position t = TurnAndSwap(s.pos);
        ASSERT_EQ(Evaluate(s.pos, kWhite), Evaluate(t, kBlack)) << text;
        ASSERT_EQ(Evaluate(s.pos, kBlack), Evaluate(t, kWhite)) << text;
    }
}

}  // namespace
