// The static evaluation: hand-computed values and the colour symmetry.
#include <random>

#include "evaluate.h"
#include "quintarr_test_support.h"

namespace {

using namespace qtest;

// A position and its score for White, worked out by hand; Black's score is
// its negation.
struct ScoreCase {
    const char* what;
    std::string position;
    int white;
};

void ExpectScores(const std::vector<ScoreCase>& cases) {
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Placed s = FromText(c.position);
        EXPECT_EQ(Evaluate(s.pos, kWhite), c.white);
        EXPECT_EQ(Evaluate(s.pos, kBlack), -c.white);
    }
}

TEST(QuintarrEvaluate, HandComputedValues) {
    ExpectScores({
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
    });
}

// Each side's men terms by hand, square by square, with the weights at the
// side's own men count. The lone kings stand on h4 or d8, on none of the
// five diagonals, so they add only their 300.
TEST(QuintarrEvaluate, MenTermsOfBothSidesByHand) {
    ExpectScores({
        {"black h8 -row A, d8 +men, b8 row B (3 men: -4 + 3 - 1)", Text({"Wh4", "bh8", "bd8", "bb8"}, 'w'),
         300 - (300 - 2)},
        {"black g7 -row A, a7 row C (2 men: -4 - 2)", Text({"Wh4", "bg7", "ba7"}, 'w'), 300 - (200 - 6)},
        {"black c5 with b4, d4 empty +5; f4 with e3, g3 empty +6", Text({"Wh4", "bc5", "bf4"}, 'w'),
         300 - (200 + 11)},
        {"the same with d4 and e3 taken: +3 and +4", Text({"Wh4", "wd4", "we3", "bc5", "bf4"}, 'w'),
         500 - (200 + 7)},
        {"black g3, e3, c3 with the squares below empty +8 each; a3 beside c3 row E (4 men: -1)",
         Text({"Wh4", "bg3", "be3", "bc3", "ba3"}, 'w'), 300 - (400 + 23)},
        {"black g3 and e3 above white men on h2 and d2: row D (2 men: 3) each; white h2 row C (-2)",
         Text({"Wh4", "wh2", "wd2", "bg3", "be3"}, 'w'), (500 - 2) - (200 + 6)},
        {"black h2 with g1 free +18", Text({"Wh4", "bh2"}, 'w'), 300 - 118},
        {"black h2 with a white man on g1: row F (1 man: 3); white g1 row B (-2)", Text({"Wh4", "wg1", "bh2"}, 'w'),
         (400 - 2) - 103},
        {"black f2 with no white piece on g1 or e1 +20", Text({"Wh4", "bf2"}, 'w'), 300 - 120},
        {"black d2 with c1 empty, c3 taken, e1 white +12; c3 row D (3); white e1 +1",
         Text({"Wh4", "we1", "bd2", "bc3"}, 'w'), 401 - (200 + 15)},
        {"black b2 between white men on a1 and c1: nothing; white a1 -row A (2 men: -4)",
         Text({"Wh4", "wa1", "wc1", "bb2"}, 'w'), 496 - 100},
        {"white b6 +8, h6 +10 with their squares empty", Text({"Bd8", "wb6", "wh6"}, 'w'), 218 - 300},
        {"white d6 under c7: row D (2 men: 3); c7 with no black piece on b8, d8 +20", Text({"Bh4", "wd6", "wc7"}, 'w'),
         223 - 300},
        {"white e7 under a black d8 with f8 empty and f6 taken +12; d6, f6 row D (3 men: 3)",
         Text({"Bd8", "we7", "wd6", "wf6"}, 'w'), 318 - 300},
    });
}

// The terms weighted by a row, at men counts where that row's weight is
// not another row's. At two men every row has its own weight (A 4, B -1,
// C -2, D 3, E 0, F 2), so a term read from the wrong row changes the sum;
// at eight men (A 2, B 1, C 0, D 1, E -2, F -2) and ten (A 2, B 2, C 0,
// D 0, E -2, F -3) the rows of g1, h6 and a7 (and of Black's b8, a3 and h2)
// still differ from C and D.
TEST(QuintarrEvaluate, RowTermsWhereTheRowsDiffer) {
    ExpectScores({
        {"white g1 (2 men): row B -1", Text({"Bh4", "wg1", "wc3"}, 'w'), 199 - 300},
        {"white h6 under g7 (2 men): row E 0; g7 with no black piece on f8, h8 +20",
         Text({"Bh4", "wh6", "wg7"}, 'w'), 220 - 300},
        {"white a7 under a black king on b8 (2 men): row F 2; the king holds h2-b8 +10",
         Text({"Bb8", "wa7", "wc3"}, 'w'), 202 - 310},
        {"white g1 +B 1, h6 under a black king on g7 +E -2, a7 under a black king on b8 +F -2 (8 men); "
         "b8 holds h2-b8 +10, c3 spoils g7's long diagonal",
         Text({"Bg7", "Bb8", "wg1", "wh6", "wa7", "wc1", "wd2", "wf2", "wc3", "we3"}, 'w'), 797 - 610},
        {"black b8 +B 2, a3 with c1 taken +E -2, h2 with a white man on g1 +F -3 (10 men); "
         "white g1 row B -2 (1 man), the king on c1 without c1-h6 (h6 black)",
         Text({"Wc1", "wg1", "bb8", "ba3", "bh2", "bf8", "bc7", "be7", "bb6", "bd6", "bf6", "bh6"}, 'w'),
         398 - 997},
    });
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

// Black's terms are White's on the turned board, so this holds for the men
// terms by construction; the hand values above pin the terms themselves.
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
