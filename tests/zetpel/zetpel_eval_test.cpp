// Zetpel's evaluation: the dispatch by material, the general evaluators'
// phase terms and scaling, and the special evaluators of small endings.
#include <gtest/gtest.h>

#include "board.h"
#include "evaluate.h"
#include "tables.h"
#include "zetpel_test_util.h"

using namespace zetpel;
using zt::Position;

namespace {

// Refreshes the evaluator tables with no endgame tables loaded, so each position is scored through
// the same dispatch. The ASSERT on SetupPosition returning 0 ends only this helper, not the
// calling test.
void Load(const std::string& text) {
    ResetBoard();
    FreeTables();
    FillEvaluatorTables();
    ASSERT_EQ(SetupPosition(text.c_str()), 0);
}

}  // namespace

TEST(ZetpelEvaluation, StartPositionScoresTheTempoOnly) {
    ResetBoard();
    FillEvaluatorTables();
    EXPECT_EQ(EvaluatorTable[CurrentMaterial()], &EvaluateOpening);
    // The argument is the side to move, but the score stays on White's side. The otherwise
    // balanced start therefore scores the opening's tempo of 1 for White with White to move, and
    // against White with Black to move.
    EXPECT_EQ(Evaluate(kWhite), 1);
    EXPECT_EQ(Evaluate(kBlack), -1);
}

// The phase follows the side with fewer pieces, kings counted with men. Here 10 gives the opening,
// 9 and 6 the middle game, and 5 the ending: {1, 4, 0, 12} has 5 against 12 and gets
// EvaluateEnding.
TEST(ZetpelEvaluation, PhaseIsChosenByTheSmallerSide) {
    FreeTables();
    FillEvaluatorTables();
    struct Case {
        int wk, wm, bk, bm;
        Evaluator expected;
    };
    const Case cases[] = {
        {0, 11, 0, 6, EvaluateMiddle},   {2, 9, 1, 5, EvaluateMiddle},  {0, 5, 0, 12, EvaluateEnding},
        {0, 12, 0, 10, EvaluateOpening}, {0, 9, 0, 12, EvaluateMiddle}, {1, 4, 0, 12, EvaluateEnding},
    };
    // The four counts are streamed with no separator, so the case {2, 9, 1, 5} prints as 2915.
    for (const Case& c : cases)
        EXPECT_EQ(EvaluatorTable[MaterialIndex(c.wk, c.wm, c.bk, c.bm)], c.expected)
            << c.wk << c.wm << c.bk << c.bm;
}

TEST(ZetpelEvaluation, ManOnA7WithB8EmptyCountsInTheMiddleGameOnly) {
    // The same position with b8 empty and with a Black king on b8 (worth 300
    // in every phase): the difference is 300, plus 130 in the middle game.
    const std::string empty = Position({"a7w", "c3w", "e3w", "f6b", "h6b"}, 'w');
    const std::string taken = Position({"a7w", "c3w", "e3w", "f6b", "h6b", "b8B"}, 'w');
    struct Case {
        Evaluator evaluator;
        int difference;
    };
    // Each evaluator is called directly, whatever the material would dispatch to. Load rebuilds
    // the board before each call, so the two scores differ only by what stands on b8.
    for (const Case& c : {Case{EvaluateOpening, 300}, Case{EvaluateMiddle, 430}, Case{EvaluateEnding, 300}}) {
        Load(empty);
        const int a = c.evaluator(kWhite);
        Load(taken);
        EXPECT_EQ(a - c.evaluator(kWhite), c.difference);
    }
    // Black's mirror: a man on h2 with g1 empty.
    Load(Position({"h2b", "f6b", "d6b", "c3w", "a3w"}, 'b'));
    const int a = EvaluateMiddle(kBlack);
    Load(Position({"h2b", "f6b", "d6b", "c3w", "a3w", "g1W"}, 'b'));
    // Scores are White's, so the h2 bonus counts against White and the g1 king for White: empty
    // minus taken is (x - 130) - (x + 300) = -430.
    EXPECT_EQ(a - EvaluateMiddle(kBlack), -130 - 300);
}

TEST(ZetpelEvaluation, EndingScoreIsShiftedArithmeticallyWhenBothSidesHaveKings) {
    // King on b8 and man on c1 against a king on g1: kings 300 against 300,
    // the man 100 with flank -7, so 93 before scaling: 93 >> 3 = 11.
    Load(Position({"b8W", "c1w", "g1B"}, 'w'));
    // The tempo is added after the shift: 11 + 10 with White to move, 11 - 10 with Black.
    EXPECT_EQ(EvaluateEnding(kWhite), 11 + 10);
    EXPECT_EQ(EvaluateEnding(kBlack), 11 - 10);
    // The turned position scores -93 before scaling: -93 >> 3 = -12, not -11.
    Load(Position({"g1W", "b8B", "f8b"}, 'w'));
    EXPECT_EQ(EvaluateEnding(kWhite), -12 + 10);
    EXPECT_EQ(EvaluateEnding(kBlack), -12 - 10);
    // Without a Black king nothing is shifted.
    Load(Position({"b8W", "c1w", "g1b"}, 'w'));
    // With a Black man on g1 instead of a king, the score is not divided by 8 and stays far above
    // the scaled 11 + 10.
    EXPECT_GT(EvaluateEnding(kWhite), 150);
}

TEST(ZetpelEvaluation, SmallEndings) {
    struct Case {
        const char* name;
        std::string position;
        int white, black;  // score with White, Black to move
    };
    // The expected scores are White's. Only the a1/h8 kings and the two-kings-each cases change
    // sign with the side to move; the others score the same either way.
    const Case cases[] = {
        {"kings on a1 and h8", Position({"a1W", "h8B"}, 'w'), -999998, 999998},
        {"kings elsewhere", Position({"a1W", "g7B"}, 'w'), 0, 0},
        {"two kings each on b8 a7 / h2 g1", Position({"b8W", "a7W", "h2B", "g1B"}, 'w'), -90000, 90000},
        {"b8 and h2 of one colour", Position({"b8W", "a7B", "h2W", "g1B"}, 'w'), 0, 0},
        {"three kings a1 a7 h2 against a king", Position({"a1W", "a7W", "h2W", "d8B"}, 'w'), 1000, 1000},
        {"three kings without the long diagonal", Position({"c1W", "a7W", "h2W", "d8B"}, 'w'), 0, 0},
        {"three kings c5 a7 h8: corner bonus", Position({"h8W", "a7W", "c5W", "d2B"}, 'w'), 600 + 200 + 50 + 25,
         600 + 200 + 50 + 25},
        {"king against three kings", Position({"d2W", "a1B", "a7B", "h2B"}, 'w'), -1000, -1000},
        {"two kings and a man, none on the long diagonal", Position({"c1W", "a3W", "d2w", "h8B"}, 'w'), 0, 0},
        {"two kings and a man on the long diagonal", Position({"d4W", "a3W", "b2w", "h6B"}, 'w'), 600 + 4, 600 + 4},
        {"a king and two men on the long diagonal", Position({"c3w", "e3w", "b2W", "h6B"}, 'w'), 580 + 8, 580 + 8},
        {"three kings against king and man on h2", Position({"a1W", "c1W", "e1W", "d8B", "h2b"}, 'w'), 0, 0},
        {"three kings against king and man, key square held", Position({"d4W", "c1W", "e1W", "d8B", "c3b"}, 'w'),
         690, 690},
        {"three kings against king and man, key square free", Position({"b2W", "c1W", "e1W", "d8B", "c3b"}, 'w'),
         650, 650},
        {"three men against a king ahead of them all", Position({"a1w", "c1w", "b2w", "d4B"}, 'w'), -9000, -9000},
        {"three men against a king, a man on g7", Position({"g7w", "c3w", "e3w", "a5B"}, 'w'), 400, 400},
        {"three men against a king, nothing special", Position({"a3w", "c3w", "e3w", "h8B"}, 'b'), 0, 0},
        {"a king against three men behind it", Position({"e5W", "h8b", "f8b", "g7b"}, 'w'), 9000, 9000},
        {"a king against three men, a man on b2", Position({"b2b", "f6b", "d6b", "h4W"}, 'w'), -400, -400},
        {"two men against a king ahead of them", Position({"a3w", "c3w", "b6B"}, 'w'), -90000, -90000},
        {"two men against a king on their left", Position({"e3w", "g3w", "a5B"}, 'w'), -100, -100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.position);
        EXPECT_EQ(Evaluate(kWhite), c.white);
        EXPECT_EQ(Evaluate(kBlack), c.black);
    }
}

TEST(ZetpelEvaluation, TableDepthsAndEvaluatorsFollowTheLoadedTables) {
    FreeTables();
    FillEvaluatorTables();
    // Without tables, king against man has depth -1 and falls to EvaluateEnding, while two kings
    // against one gets depth 3 and NullEvaluator.
    EXPECT_EQ(TableDepth[MaterialIndex(1, 0, 0, 1)], -1);
    EXPECT_EQ(TableDepth[MaterialIndex(2, 0, 1, 0)], 3);
    EXPECT_EQ(TableDepth[MaterialIndex(1, 0, 2, 0)], 3);
    EXPECT_EQ(TableDepth[MaterialIndex(0, 3, 1, 0)], 10);
    EXPECT_EQ(TableDepth[MaterialIndex(1, 1, 1, 1)], 1);
    EXPECT_EQ(EvaluatorTable[MaterialIndex(2, 0, 1, 0)], &NullEvaluator);
    EXPECT_EQ(EvaluatorTable[MaterialIndex(1, 0, 0, 1)], &EvaluateEnding);

    // Stand-in tables: the later settings win over the earlier ones.
    tableKingVsMan = new int32_t[kPairTableSize]();
    tableManVsMan = new int32_t[kPairTableSize]();
    tableTwoVsOne = new int32_t[kE3TableSize]();
    FillEvaluatorTables();
    EXPECT_EQ(TableDepth[MaterialIndex(1, 0, 0, 1)], 0);
    EXPECT_EQ(TableDepth[MaterialIndex(0, 1, 0, 1)], 0);
    EXPECT_EQ(TableDepth[MaterialIndex(2, 0, 1, 0)], 0);
    EXPECT_EQ(TableDepth[MaterialIndex(3, 0, 1, 0)], 2);
    EXPECT_EQ(EvaluatorTable[MaterialIndex(1, 0, 0, 1)], &LookupKingVsMan);
    EXPECT_EQ(EvaluatorTable[MaterialIndex(0, 1, 1, 0)], &LookupManVsKing);
    EXPECT_EQ(EvaluatorTable[MaterialIndex(0, 1, 0, 1)], &LookupManVsMan);
    EXPECT_EQ(EvaluatorTable[MaterialIndex(2, 0, 1, 0)], &LookupTwoVsOne);
    EXPECT_EQ(EvaluatorTable[MaterialIndex(1, 0, 2, 0)], &LookupOneVsTwo);
    EXPECT_EQ(EvaluatorTable[MaterialIndex(1, 1, 1, 1)], &NullEvaluator);
    EXPECT_EQ(EvaluatorTable[MaterialIndex(3, 0, 1, 0)], &EvaluateThreeKingsVsKing);
    // Tables are freed again so later tests see the same table-free dispatch.
    FreeTables();
}
