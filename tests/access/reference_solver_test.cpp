// Checks of the end-to-end tests' reference solver against published
// figures and against the rules' hand-made cases, so that a disagreement
// with the tables points at the tables.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "reference_solver.h"

using namespace refsolver;

namespace {

// Perft counts move paths by recursion. At depth 1 it returns the number of generated moves
// without playing them. Deeper, it sums the counts below each move played, with the side flipped
// by negation between 1 and -1. A position without moves adds 0 at any depth. Depth must be at
// least 1, because a depth of 0 never meets the stop test.
long Perft(const Rules& rules, const Cells& cells, int side, int depth) {
    std::vector<Move> moves;
    MoveGenerator(rules, cells, side, moves);
    if (depth == 1) return static_cast<long>(moves.size());
    long nodes = 0;
    for (const Move& m : moves) nodes += Perft(rules, Play(cells, m), -side, depth - 1);
    return nodes;
}

// Squares 0–11 take black men and 20–31 take white men, so the eight middle squares 12–19 keep the
// value-initialised state that Cells{} gives them.
Cells InitialPosition() {
    Cells cells{};
    for (int s = 0; s < 12; ++s) cells[s] = BlackMan;
    for (int s = 20; s < 32; ++s) cells[s] = WhiteMan;
    return cells;
}

TEST(ReferenceSolver, PerftFromTheInitialPositionMatchesPublishedCounts) {
    // Published move-path counts of English checkers and Russian draughts.
    const long checkers[] = {7, 49, 302, 1469, 7361, 36768, 179740};
    const long russian[] = {7, 49, 302, 1469, 7482, 37986, 190146};
    // Each table is indexed with depth - 1, and the streamed depth tags any failure. The two
    // tables agree through depth 4 (1469) and part at depth 5 (7361 against 7482).
    for (int depth = 1; depth <= 7; ++depth) {
        // Side 1 moves the white pieces, as the capture cases below show, so white moves first
        // here.
        EXPECT_EQ(Perft(RulesOf("checkers"), InitialPosition(), 1, depth), checkers[depth - 1]) << depth;
        EXPECT_EQ(Perft(RulesOf("russian"), InitialPosition(), 1, depth), russian[depth - 1]) << depth;
    }
}

// Counts of wins, draws and losses for the side to move over every placement
// of one king each.
std::tuple<int, int, int> KingAgainstKing(const std::string& rule, int side) {
    Solver solver(RulesOf(rule), 2);
    int win = 0, draw = 0, loss = 0;
    // The arguments follow the (wk, bk, wm, bm) order of the parametrised test, so each placement
    // is one white king against one black king. A value other than the three counted ones records
    // a failure without stopping the count.
    Solver::ForEachPlacement(1, 1, 0, 0, [&](const Cells& cells) {
        switch (solver.ValueOf(cells, side)) {
            case Win: ++win; break;
            case Draw: ++draw; break;
            case Loss: ++loss; break;
            default: ADD_FAILURE();
        }
    });
    return {win, draw, loss};
}

TEST(ReferenceSolver, KingAgainstKing) {
    // The published English-checkers figure, for either colour to move.
    EXPECT_EQ(KingAgainstKing("checkers", 1), std::make_tuple(230, 654, 108));
    EXPECT_EQ(KingAgainstKing("checkers", -1), std::make_tuple(230, 654, 108));
    // Flying kings: a win only by an immediate capture.
    EXPECT_EQ(KingAgainstKing("pool", 1), std::make_tuple(194, 796, 2));
    EXPECT_EQ(KingAgainstKing("russian", -1), std::make_tuple(194, 796, 2));
    // Give-away checkers has no draw here.
    EXPECT_EQ(std::get<1>(KingAgainstKing("checkerslosers", 1)), 0);
}

// One hand-made position: its (square, piece) pairs are set on an otherwise value-initialised
// board, and the expected list holds every move side 1 should have.
struct MoveCase {
    const char* what;
    const char* rule;
    std::vector<std::pair<int, int8_t>> pieces;
    // Each expected move: from, to, captured squares, crowned at the end.
    std::vector<std::tuple<int, int, std::vector<int>, bool>> moves;
};

TEST(ReferenceSolver, CaptureRulesOfEachRuleSet) {
    // Squares: 1 d8, 4 a7, 5 c7, 6 e7, 8 b6, 9 d6, 10 f6, 12 a5, 13 c5, 14 e5,
    // 17 d4, 18 f4, 22 e3, 23 g3, 25 d2, 26 f2, 30 e1, 31 g1 (white's men move
    // towards squares 0..3).
    const MoveCase cases[] = {
        {"Russian: crowned on the far row, the man goes on as a king",
         "russian",
         {{10, WhiteMan}, {6, BlackMan}, {5, BlackMan}},
         {{10, 8, {6, 5}, true}, {10, 12, {6, 5}, true}}},
        {"Russian: with nothing more to take the move ends crowned",
         "russian",
         {{10, WhiteMan}, {6, BlackMan}},
         {{10, 1, {6}, true}}},
        {"Pool: the man goes on backwards as a man and is not crowned",
         "pool",
         {{10, WhiteMan}, {6, BlackMan}, {5, BlackMan}},
         {{10, 8, {6, 5}, false}}},
        {"Brazilian: the same, and only the longest capture",
         "brazil",
         {{10, WhiteMan}, {6, BlackMan}, {5, BlackMan}, {30, WhiteMan}, {26, BlackMan}},
         {{10, 8, {6, 5}, false}}},
        {"Pool: every capture is legal, short or long",
         "pool",
         {{10, WhiteMan}, {6, BlackMan}, {5, BlackMan}, {30, WhiteMan}, {26, BlackMan}},
         {{10, 8, {6, 5}, false}, {30, 23, {26}, false}}},
        {"English: a man does not capture backwards, and a crowning capture ends the move",
         "checkers",
         {{10, WhiteMan}, {6, BlackMan}, {5, BlackMan}, {14, BlackMan}},
         {{10, 1, {6}, true}}},
        {"English: a king jumps one piece at a time in any direction",
         "checkers",
         {{18, WhiteKing}, {22, BlackMan}, {14, BlackKing}},
         {{18, 25, {22}, true}, {18, 9, {14}, true}}},
        {"Flying king: every landing square after the last piece",
         "pool",
         {{31, WhiteKing}, {22, BlackMan}},
         {{31, 17, {22}, true}, {31, 13, {22}, true}, {31, 8, {22}, true}, {31, 4, {22}, true}}},
    };
    // Each generated move is turned into the form of the expectations. The captured bitmask is
    // unpacked into ascending squares, so a mask with bits 5 and 6 set gives {5, 6}.
    for (const MoveCase& c : cases) {
        Cells cells{};
        for (const auto& [square, piece] : c.pieces) cells[square] = piece;
        std::vector<Move> moves;
        MoveGenerator(RulesOf(c.rule), cells, 1, moves);
        std::vector<std::tuple<int, int, std::vector<int>, bool>> got;
        for (const Move& m : moves) {
            std::vector<int> taken;
            for (int s = 0; s < 32; ++s)
                if (m.captured & (1u << s)) taken.push_back(s);
            got.emplace_back(m.from, m.to, taken, m.endsAsKing);
        }
        auto expected = c.moves;
        // The expected captures are sorted to match the ascending unpacking, whatever order the
        // case lists them in, as in {6, 5}.
        for (auto& e : expected) std::sort(std::get<2>(e).begin(), std::get<2>(e).end());
        std::sort(got.begin(), got.end());
        // Duplicates are removed only from the generated list, so the same path generated twice
        // counts once, while a repeated expectation would still fail.
        got.erase(std::unique(got.begin(), got.end()), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << c.what;
    }
}

TEST(ReferenceSolver, GiveAwayResults) {
    Solver solver(RulesOf("russianlosers"), 2);
    Cells cells{};
    // Only a white king on 9 stands on the board, so black has no pieces.
    cells[9] = WhiteKing;
    // A side without pieces has won; one that must give its last piece away
    // too.
    EXPECT_EQ(solver.ValueOf(cells, -1), Win);
    // With white to move the same board is a loss for white, because black has already given
    // everything away.
    EXPECT_EQ(solver.ValueOf(cells, 1), Loss);
    cells[13] = BlackMan;  // white must take it, and black has won
    EXPECT_EQ(solver.ValueOf(cells, 1), Loss);
}

class ReferenceSolverOfRuleSet : public ::testing::TestWithParam<const char*> {};

// Checks one-step consistency: every position's value must follow from the values of the positions
// its moves reach.
TEST_P(ReferenceSolverOfRuleSet, EveryValueAgreesWithTheValuesOfItsMoves) {
    {
        const char* rule = GetParam();
        const Rules rules = RulesOf(rule);
        Solver solver(rules, 3);
        int wrong = 0;
        std::vector<Move> moves;
        for (int wk = 0; wk <= 2; ++wk)
            for (int wm = 0; wm + wk <= 2; ++wm)
                for (int bk = 0; bk + wk + wm <= 3; ++bk) {
                    // There are always three pieces. White gets at most two (wk + wm ≤ 2) and
                    // black gets the rest; for example, wk = 1, wm = 0, bk = 0 gives bm = 2.
                    const int bm = 3 - wk - wm - bk;
                    // Splits where a side has no piece are skipped, since the rule for an empty
                    // move list below assumes pieces on both sides.
                    if (wk + wm == 0 || bk + bm == 0) continue;
                    Solver::ForEachPlacement(wk, bk, wm, bm, [&](const Cells& cells) {
                        for (int side : {1, -1}) {
                            MoveGenerator(rules, cells, side, moves);
                            bool anyLoss = false, allWin = true;
                            for (const Move& m : moves) {
                                const Value v = solver.ValueOf(Play(cells, m), -side);
                                anyLoss |= v == Loss;
                                allWin &= v == Win;
                            }
                            // Having no move is a win under give-away rules and a loss otherwise.
                            // Any reply that leaves the opponent lost makes a win. Replies that
                            // all win for the opponent make a loss. Anything else is a draw; for
                            // example, replies valued Win and Draw for the opponent give Draw.
                            const Value expected = moves.empty() ? (rules.giveAway ? Win : Loss)
                                                   : anyLoss     ? Win
                                                   : allWin      ? Loss
                                                                 : Draw;
                            // Mismatches are counted rather than reported one by one, giving one
                            // total per rule set.
                            if (solver.ValueOf(cells, side) != expected) ++wrong;
                        }
                    });
                }
        EXPECT_EQ(wrong, 0) << rule;
    }
}

// The consistency check runs once for each listed rule set, with the name as its parameter.
INSTANTIATE_TEST_SUITE_P(ReferenceSolver, ReferenceSolverOfRuleSet,
                         ::testing::Values("pool", "brazil", "russian", "russianlosers", "checkers", "checkerslosers"));

}  // namespace
