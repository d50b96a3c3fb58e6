// Evaluation and the database probe: hand-computed scores of small
// positions, the damping rules, and the probe board the adapter receives.
#include <gtest/gtest.h>

#include "board.h"
#include "engine_probe_fixture.h"
#include "evaluate.h"
#include "fake_tabelink.h"
#include "pomix_test_support.h"

using namespace pomix;
using pomix_test::ProbeScope;

namespace {

int32_t EvaluateText(const std::string& position) {
    LoadPosition(position.c_str());
    return Evaluate();
}

// PositionString squares: index k is b8 d8 f8 h8 a7 c7 e7 g7 b6 ... g1.
std::string Place(std::initializer_list<std::pair<int, char>> pieces, char side) {
    std::string s(32, '.');
    for (const auto& [k, c] : pieces) s[k] = c;
    return s + side;
}

TEST(PomixEvaluate, StartPositionIsZeroForEitherSide) {
    EXPECT_EQ(EvaluateText(pomix_test::kStart), 0);
    EXPECT_EQ(EvaluateText("bbbbbbbbbbbb........wwwwwwwwwwwwb"), 0);
}

TEST(PomixEvaluate, HandComputedScores) {
    struct Case {
        const char* name;
        std::string position;
        int32_t expected;
    };
    const Case cases[] = {
        // Men only, few men: white c1 (man 200, advance -3), black a7 (man
        // 153 seen from black, advance +2): 47 + 5 * (-1) * (5 - 2) = 32,
        // never damped by 0.7.
        {"men only", Place({{29, 'w'}, {4, 'b'}}, 'w'), 32},
        {"men only, black to move", Place({{29, 'w'}, {4, 'b'}}, 'b'), -32},
        // Kings only, three against one: white kings a1 c1 e1 (500 504
        // 500), black king b8 (508); white holds the long diagonal: +200 and
        // +1000; 2196 * 0.7 = 1537.2.
        {"three kings holding the long diagonal", Place({{28, 'W'}, {29, 'W'}, {30, 'W'}, {0, 'B'}}, 'w'), 1537},
        {"the same, black to move", Place({{28, 'W'}, {29, 'W'}, {30, 'W'}, {0, 'B'}}, 'b'), -1537},
        // Black king alone on the long diagonal (h8) against white kings
        // c1 e1 g1: positive score, damped to 0 by the third rule.
        {"lone king on the long diagonal", Place({{29, 'W'}, {30, 'W'}, {31, 'W'}, {3, 'B'}}, 'w'), 0},
        // Kings only, two against one, no database: 0.
        {"two kings against one, no answer", Place({{29, 'W'}, {30, 'W'}, {3, 'B'}}, 'w'), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(EvaluateText(c.position), c.expected) << c.name;
}

TEST(PomixEvaluate, WithoutDatabaseProbesAnswerNoResult) {
    LoadPosition(Place({{29, 'W'}, {30, 'W'}, {3, 'B'}}, 'w').c_str());
    EXPECT_EQ(ProbeEndgameDatabase(), ResultUnknown);
}

TEST(PomixEvaluate, DatabaseAnswerMixedIn) {
    // Kings only, three against two: the database alone decides.
    const std::string kings = Place({{29, 'W'}, {30, 'W'}, {31, 'W'}, {3, 'B'}, {0, 'B'}}, 'w');
    {
        ProbeScope db(8, [](const auto&) { return ResultWin; });
        EXPECT_EQ(EvaluateText(kings), 5000);
    }
    {
        ProbeScope db(8, [](const auto&) { return ResultUnknown; });
        EXPECT_EQ(EvaluateText(kings), 0);
    }
    // Men and kings, a big static score: a database draw makes it 0, a loss
    // moves it by -5000.
    const std::string mixed = Place({{29, 'W'}, {30, 'W'}, {20, 'w'}, {5, 'b'}}, 'w');
    const int32_t plain = EvaluateText(mixed);
    EXPECT_GT(plain, 300);
    {
        ProbeScope db(8, [](const auto&) { return ResultDraw; });
        EXPECT_EQ(EvaluateText(mixed), 0);
    }
    {
        ProbeScope db(8, [](const auto&) { return ResultLoss; });
        EXPECT_EQ(EvaluateText(mixed), plain - 5000);
    }
    {
        // Above the limit the database is not asked.
        ProbeScope db(3, [](const auto&) { return ResultDraw; });
        EXPECT_EQ(EvaluateText(mixed), plain);
        EXPECT_EQ(pomix_test::ProbeCalls, 0);
    }
}

TEST(PomixEvaluate, ProbeBoardSeenFromTheSideToMove) {
    std::array<uint8_t, 32> seen{};
    ProbeScope db(8, [&](const std::array<uint8_t, 32>& b) {
        seen = b;
        return ResultUnknown;
    });
    for (const std::string& position : {Place({{29, 'W'}, {20, 'w'}, {5, 'b'}, {0, 'B'}}, 'w'),
                                       Place({{29, 'W'}, {20, 'w'}, {5, 'b'}, {0, 'B'}}, 'b')}) {
        LoadPosition(position.c_str());
        EXPECT_EQ(ProbeEndgameDatabase(), ResultUnknown);
        EXPECT_EQ(seen, fakedb::ProbeBoardOf(position)) << position;
    }
}

TEST(PomixEvaluate, ManOnItsCrowningRowIsScoredSafelyAndNotProbed) {
    ProbeScope db(8, [](const auto&) { return ResultWin; });
    // White men on b8 and h8 (their crowning row), black men on a1 and g1.
    for (const std::string& position : {Place({{0, 'w'}, {3, 'w'}, {28, 'b'}, {31, 'b'}}, 'w'),
                                       Place({{0, 'w'}, {3, 'w'}, {28, 'b'}, {31, 'b'}}, 'b')}) {
        LoadPosition(position.c_str());
        Evaluate();
        EXPECT_EQ(ProbeEndgameDatabase(), ResultUnknown);
    }
    EXPECT_EQ(pomix_test::ProbeCalls, 0);
}

}  // namespace
