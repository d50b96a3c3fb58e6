// The engine behind the exports: budget, move and position texts, the
// out-of-step rule, stops, analysis and reports.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>

#include "board.h"
#include "engine.h"
#include "hash_table.h"
#include "pomix_test_support.h"
#include "search.h"

using namespace pomix;

namespace {

std::string BoardText() {
    std::string s;
    for (int k = 0; k < 32; ++k) {
        switch (Board[PositionOrderIndex[k]]) {
            case kWhiteMan: s += 'w'; break;
            case kWhiteKing: s += 'W'; break;
            case kBlackMan: s += 'b'; break;
            case kBlackKing: s += 'B'; break;
            default: s += '.';
        }
    }
    return s + (SideToMove ? 'w' : 'b');
}

class PomixEngine : public ::testing::Test {
protected:
    void SetUp() override {
        SetFixedSeed(4242);
        Initialize(nullptr, 32);
        SetSearchInfoEx(nullptr);
        SetFixedDepth(4);
    }
    void TearDown() override {
        SetFixedDepth(0);
        SetFixedSeed(0);
        Initialize(nullptr, 32);
    }
};

TEST(PomixBudget, TimeBudgetTable) {
    struct Case {
        int32_t remaining, increment;
        int moves;
        Budget expected;
    } cases[] = {
        {0, 0, 7, {150, 75, 150, 37}},                         // the floor
        {300000, 0, 7, {67470, 33735, 67470, 16867}},          // a quarter, less a tenth and 30
        {300000, 0, 1, {67470, 6746, 6746, 3373}},             // one legal move: 2q and q
        {1000, 2000, 7, {1770, 885, 1770, 442}},               // T above both: the larger, then less a tenth
        {-5000, 0, 7, {150, 75, 150, 37}},                     // a clock below zero
        {400, 0, 7, {150, 75, 150, 37}},                       // 100 lifted to 150
        {2000000000, 2000000000, 7, {1799999970, 899999985, 1799999970, 449999992}},
        // Negative clocks and increments count as 0; nothing wraps.
        {0, -1, 7, {150, 75, 150, 37}},
        {-1, -1, 7, {150, 75, 150, 37}},
        {INT32_MIN, INT32_MIN, 7, {150, 75, 150, 37}},
        {INT32_MAX, INT32_MAX, 7, {1932735252, 966367626, 1932735252, 483183813}},
        {-1, INT32_MAX, 7, {1932735252, 966367626, 1932735252, 483183813}},
    };
    for (const Case& c : cases) {
        const Budget b = ComputeBudget(c.remaining, c.increment, c.moves);
        EXPECT_EQ(b.total, c.expected.total) << c.remaining << " " << c.increment;
        EXPECT_EQ(b.soft, c.expected.soft) << c.remaining;
        EXPECT_EQ(b.hard, c.expected.hard) << c.remaining;
        EXPECT_EQ(b.lastStart, c.expected.lastStart) << c.remaining;
    }
}

TEST_F(PomixEngine, NamesOfTheBuild) {
    const std::string build = pomix_test::BuildName();
    EXPECT_EQ(std::string(RuleWord()), build);
    EXPECT_EQ(std::string(EngineName()), "Pomix " + build + " 0.39");
}

TEST_F(PomixEngine, MoveTextMatchesOriginLandingAndCapturedSet) {
    // White man c3 (21), black man d4 (17), black man a7 (4).
    std::string s(32, '.');
    s[21] = 'w';
    s[17] = 'b';
    s[4] = 'b';
    SetupBoard((s + "w").c_str());
    EXPECT_EQ(MatchMoveText("c3:e5"), 0) << "the captured square is required";
    EXPECT_EQ(MatchMoveText("c3:d4:e5:"), 0);
    EXPECT_NE(MatchMoveText("c3:d4:e5"), 0);
    EXPECT_NE(MatchMoveText("  c3:d4:e5 \n"), 0);
    EXPECT_EQ(MatchMoveText("c3:d4:d4:e5"), 0);

    // A king on a1 takes c3 and e5 along one line; the captured squares may
    // come in any order.
    std::string k(32, '.');
    k[28] = 'W';
    k[21] = 'b';
    k[14] = 'b';
    k[4] = 'b';
    SetupBoard((k + "w").c_str());
    EXPECT_NE(MatchMoveText("a1:c3:e5:g7"), 0);
    EXPECT_NE(MatchMoveText("a1:e5:c3:g7"), 0);
    EXPECT_EQ(MatchMoveText("a1:c3:g7"), 0);
}

TEST_F(PomixEngine, MalformedMoveTextsMatchNothingAndReadNothingBeyond) {
    SetupBoard(pomix_test::kStart);
    std::string longText = "c3";
    for (int i = 0; i < 400; ++i) longText += ":d4";
    const std::vector<std::string> texts = {"", "c", "c3", "c3d", "zzzz", "i9j0", "c3:", ":::::", "c3d4:", "a1a1",
                                            longText, std::string(1000, 'a'), "c3\x01\x02", "\xff\xfe\xfd\xfc"};
    for (const std::string& t : texts) {
        // An exact-size heap copy, so a read past the end is caught.
        std::unique_ptr<char[]> copy(new char[t.size() + 1]);
        memcpy(copy.get(), t.c_str(), t.size() + 1);
        EXPECT_EQ(MatchMoveText(copy.get()), 0) << t;
    }
    EXPECT_EQ(MatchMoveText(nullptr), 0);
    EXPECT_NE(MatchMoveText("c3d4"), 0);
}

TEST_F(PomixEngine, UnmatchedMoveLeavesTheEngineOutOfStep) {
    SetupBoard(pomix_test::kStart);
    MakeMoveText("h6g5");  // a black move, with white to move
    EXPECT_TRUE(OutOfStep());
    EXPECT_EQ(Think(), nullptr);
    EXPECT_EQ(PonderHit("c3d4"), nullptr);
    MakeMoveText("c3d4");  // ignored as well: the boards already differ
    EXPECT_EQ(BoardText(), pomix_test::kStart);
    SetupBoard(pomix_test::kStart);
    EXPECT_FALSE(OutOfStep());
    EXPECT_NE(Think(), nullptr);
    MakeMoveText("zz");
    EXPECT_TRUE(OutOfStep());
    NewGame();
    EXPECT_FALSE(OutOfStep());
}

TEST_F(PomixEngine, ThinkPlaysExactlyTheMoveItReturns) {
    std::mt19937 rng(5);
    for (const std::string& position : pomix_test::RandomGamePositions(rng, 4, 60)) {
        SetupBoard(position.c_str());
        const std::vector<rref::Move> moves =
            rref::Generator(rref::FromText(position), pomix_test::ReferenceRules()).LegalMoves();
        char* text = Think();
        if (moves.empty()) {
            EXPECT_EQ(text, nullptr) << position;
            EXPECT_EQ(BoardText(), position);
            continue;
        }
        ASSERT_NE(text, nullptr) << position;
        const rref::Move* m = rref::FindByEngineText(moves, text);
        ASSERT_NE(m, nullptr) << position << " " << text;
        EXPECT_EQ(BoardText(), rref::ToText(rref::Apply(rref::FromText(position), *m))) << position;
    }
}

TEST_F(PomixEngine, AStopBeforeTheSearchIsKeptAndNothingIsPlayed) {
    SetupBoard(pomix_test::kStart);
    SetTime(60000);
    SetFixedDepth(0);
    Stop();
    EXPECT_EQ(Think(), nullptr);
    EXPECT_EQ(BoardText(), pomix_test::kStart);
    SetTime(60000);  // the host's next call before a search clears it
    SetFixedDepth(4);
    EXPECT_NE(Think(), nullptr);
}

TEST_F(PomixEngine, AnalyseLeavesThePositionAsItWas) {
    const std::string position = "bbbbbbbbbbbb........wwwwwwwwwwwwb";
    SetupBoard(position.c_str());
    SetFixedDepth(6);
    Analyse();
    EXPECT_EQ(BoardText(), position);
    EXPECT_EQ(Ply, 0);
    const std::vector<rref::Move> moves =
        rref::Generator(rref::FromText(position), pomix_test::ReferenceRules()).LegalMoves();
    char* text = Think();
    ASSERT_NE(text, nullptr);
    EXPECT_NE(rref::FindByEngineText(moves, text), nullptr) << text;
}

TEST_F(PomixEngine, PositionTextsAreTrimmedPaddedAndBounded) {
    SetupBoard("");
    EXPECT_EQ(BoardText(), std::string(32, '.') + "w");
    EXPECT_EQ(Think(), nullptr) << "no pieces, no move";
    SetupBoard(" \t\nbbbb");
    EXPECT_EQ(BoardText(), "bbbb" + std::string(28, '.') + "w");
    SetupBoard(nullptr);
    EXPECT_EQ(BoardText(), std::string(32, '.') + "w");
    // Unknown characters are empty squares.
    SetupBoard("bxbbbbbbbbbb........wwwwwwww?wwwb");
    EXPECT_EQ(BoardText(), "b.bbbbbbbbbb........wwwwwwww.wwwb");
}

TEST_F(PomixEngine, PositionsOutsideTheRulesArePlayedSafely) {
    // More than 12 pieces a side, men on their crowning rows.
    std::mt19937 rng(31);
    const char kinds[] = "..wWbB";
    for (int i = 0; i < 60; ++i) {
        std::string s;
        for (int k = 0; k < 32; ++k) s += kinds[rng() % 6];
        s += (rng() & 1) ? 'w' : 'b';
        SetupBoard(s.c_str());
        SetFixedDepth(3);
        const std::vector<rref::Move> moves =
            rref::Generator(rref::FromText(s), pomix_test::ReferenceRules()).LegalMoves();
        char* text = Think();
        if (moves.empty()) {
            EXPECT_EQ(text, nullptr) << s;
        } else {
            ASSERT_NE(text, nullptr) << s;
            EXPECT_NE(rref::FindByEngineText(moves, text), nullptr) << s << " " << text;
        }
    }
}

TEST_F(PomixEngine, LongRunsOfMovesWithoutASearchStayInsideThePlyStack) {
    // Two kings each shuffle between two squares: 1000 moves, no search.
    std::string s(32, '.');
    s[28] = 'W';  // a1
    s[4] = 'B';   // a7
    SetupBoard((s + "w").c_str());
    const char* cycle[4] = {"a1b2", "a7b8", "b2a1", "b8a7"};
    for (int i = 0; i < 1000; ++i) {
        MakeMoveText(cycle[i % 4]);
        ASSERT_FALSE(OutOfStep()) << i;
        ASSERT_LT(Ply, kPlies);
    }
    EXPECT_EQ(BoardText(), s + "w");
    EXPECT_NE(Think(), nullptr);
}

TEST_F(PomixEngine, AListThatCannotHoldEveryMoveIsRefusedClearly) {
    // Lists hold far more moves than any position is known to have (the
    // most found is below 100); a list that overflows all the same is never
    // played from, and the opponent's move that did not fit is not found.
    SetupBoard(pomix_test::kStart);
    SetListCapacity(5);
    EXPECT_EQ(GenerateMoves(), 5);
    EXPECT_EQ(CurrentPly().overflow, 1);
    EXPECT_EQ(Think(), nullptr);
    EXPECT_EQ(BoardText(), pomix_test::kStart);
    SetListCapacity(kMaxMoves);
    EXPECT_EQ(GenerateMoves(), 7);
    EXPECT_EQ(CurrentPly().overflow, 0);
    EXPECT_NE(Think(), nullptr);
}

struct Reports {
    std::vector<std::string> bestLines, currentMoves, scores, depths;
};
Reports* Collected = nullptr;

void EI_CALL OnInfo(int, int, int, const char* best, const char* current) {
    Collected->bestLines.push_back(best);
    Collected->currentMoves.push_back(current);
}
void EI_CALL OnInfoEx(const char* score, const char* depth, const char*, char** best, char* current) {
    Collected->scores.push_back(score);
    Collected->depths.push_back(depth);
    Collected->bestLines.push_back(*best ? *best : "");
    Collected->currentMoves.push_back(current);
    // The host may shorten the texts in place.
    if (*best) (*best)[0] = '\0';
    current[0] = '\0';
}

TEST_F(PomixEngine, ReportTexts) {
    Reports reports;
    Collected = &reports;
    Initialize(OnInfo, 32);
    SetupBoard(pomix_test::kStart);
    SetFixedDepth(12);
    ASSERT_NE(Think(), nullptr);
    ASSERT_FALSE(reports.bestLines.empty());
    const std::regex bestLine("[a-h][1-8](:[a-h][1-8])*:?[a-h][1-8] d=[0-9]+/[0-9]+( [+-]M[0-9]+)?");
    const std::regex currentMove("[0-9]+/7 [a-h][1-8](:[a-h][1-8])*:?[a-h][1-8]");
    for (size_t i = 0; i < reports.bestLines.size(); ++i) {
        EXPECT_TRUE(std::regex_match(reports.bestLines[i], bestLine)) << reports.bestLines[i];
        EXPECT_TRUE(std::regex_match(reports.currentMoves[i], currentMove)) << reports.currentMoves[i];
    }

    // A won position: the text report shows the moves to the mate.
    Reports ex;
    Collected = &ex;
    SetSearchInfoEx(OnInfoEx);
    std::string s(32, '.');
    s[24] = 'W';
    s[17] = 'b';
    SetupBoard((s + "w").c_str());
    ASSERT_NE(Think(), nullptr);
    ASSERT_FALSE(ex.scores.empty());
    EXPECT_EQ(ex.scores.back(), " +M1");
    EXPECT_TRUE(std::regex_match(ex.depths.back(), std::regex("1[12]/[0-9]+"))) << ex.depths.back();
    // The line is the one move that takes Black's last piece.
    const rref::Position won = rref::FromText(s + "w");
    const auto moves = rref::Generator(won, pomix_test::ReferenceRules()).LegalMoves();
    const rref::Move* mate = rref::FindByEngineText(moves, ex.bestLines.back());
    ASSERT_NE(mate, nullptr) << ex.bestLines.back();
    EXPECT_TRUE(rref::Generator(rref::Apply(won, *mate), pomix_test::ReferenceRules()).LegalMoves().empty());
    Collected = nullptr;
}

TEST_F(PomixEngine, AnalysisReportsThePrincipalVariation) {
    Reports ex;
    Collected = &ex;
    SetSearchInfoEx(OnInfoEx);
    SetupBoard(pomix_test::kStart);
    SetFixedDepth(12);
    Analyse();
    ASSERT_FALSE(ex.bestLines.empty());
    // Each line is up to five moves, legal one after the other.
    for (const std::string& line : ex.bestLines) {
        rref::Position p = rref::FromText(pomix_test::kStart);
        std::istringstream words(line);
        std::string word;
        int count = 0;
        while (words >> word) {
            const auto moves = rref::Generator(p, pomix_test::ReferenceRules()).LegalMoves();
            const rref::Move* m = rref::FindByEngineText(moves, word);
            ASSERT_NE(m, nullptr) << line;
            p = rref::Apply(p, *m);
            ++count;
        }
        EXPECT_GE(count, 1) << line;
        EXPECT_LE(count, 5) << line;
    }
    EXPECT_EQ(BoardText(), pomix_test::kStart);
    Collected = nullptr;
}

}  // namespace
