// The node search and the quiescence search on small positions.
#include <gtest/gtest.h>

#include "board.h"
#include "engine_probe_fixture.h"
#include "hash_table.h"
#include "pomix_test_support.h"
#include "search.h"

#include <string.h>

#include <thread>
#include <vector>

#include "platform.h"

using namespace pomix;
using pomix_test::ProbeScope;

namespace {

class PomixSearch : public ::testing::Test {
protected:
    void SetUp() override {
        SetFixedSeed(777);
        SetHashSize(32);
        ClearTable();
        ResetHistory();
        EngineStopped = false;
        TimedOut = false;
        SearchStartTick = plat::GetTickCount();
        SearchDeadline = 100000000;
    }
    void TearDown() override {
        SetFixedSeed(0);
        EngineStopped = false;
        TimedOut = false;
    }
    int32_t SearchPosition(const std::string& position, int depth, int dbExact = 1, int32_t alpha = -100000,
                           int32_t beta = 100000) {
        LoadPosition(position.c_str());
        return Search(alpha, beta, depth, 1, 1, dbExact, 0);
    }
};

// PositionString squares: 17 d4, 21 c3, 24 b2, 28 a1, 31 g1, 12 a5, 16 b4.
TEST_F(PomixSearch, ForcedWinsAndLossesScoreByDistance) {
    struct Case {
        const char* name;
        std::string position;
        int depth;
        int32_t expected;
    } cases[] = {
        // White king b2 takes the last black piece at once (set below).
        {"win in one", "", 3, 0},
        // Black's man d4 must step to c3 or e3; either is taken by a king
        // (a1 or g1) and black has nothing left: lost at ply 2.
        {"loss in two", ".................b..........W..Wb", 4, -19998},
    };
    // The first case written out: king on b2 (24), man on d4 (17).
    std::string winInOne(32, '.');
    winInOne[24] = 'W';
    winInOne[17] = 'b';
    cases[0].position = winInOne + "w";
    cases[0].expected = 19999;
    for (const Case& c : cases) {
        for (int depth = 2; depth <= c.depth + 4; ++depth) {
            ClearTable();
            EXPECT_EQ(SearchPosition(c.position, depth), c.expected) << c.name << " depth " << depth;
        }
    }
}

TEST_F(PomixSearch, NoMoveOrNoPiecesLoses) {
    // Black's man a5 is blocked by b4 with c3 behind it: black cannot move.
    std::string blocked(32, '.');
    blocked[12] = 'b';
    blocked[16] = 'w';
    blocked[21] = 'w';
    EXPECT_EQ(SearchPosition(blocked + "b", 3), -20000);
    EXPECT_EQ(SearchPosition(blocked + "b", 1), -20000);  // the quiescence search: no capture, no move
    std::string lone(32, '.');
    lone[28] = 'W';
    EXPECT_EQ(SearchPosition(lone + "b", 5), -20000);
    EXPECT_EQ(SearchPosition(lone + "w", 5), -20000);
}

TEST_F(PomixSearch, DatabaseCutOffs) {
    // Kings c1 and e1 against a black man on a7: four pieces or fewer.
    std::string small(32, '.');
    small[29] = 'W';
    small[30] = 'W';
    small[4] = 'b';
    const std::string position = small + "w";
    {
        ProbeScope db(8, [](const auto&) { return ResultDraw; });
        NodeCount = 0;
        EXPECT_EQ(SearchPosition(position, 6), 0);
        EXPECT_EQ(NodeCount, 0u) << "a database draw ends the node at once";
    }
    {
        ProbeScope db(8, [](const auto&) { return ResultWin; });
        EXPECT_EQ(SearchPosition(position, 6, 1), 20000);  // exact: a mate score at ply 0
        EXPECT_EQ(SearchPosition(position, 6, 0, -100000, 3000), 3000);  // a bound
        EXPECT_EQ(NodeCount, 0u);
    }
    {
        ProbeScope db(8, [](const auto&) { return ResultLoss; });
        EXPECT_EQ(SearchPosition(position, 6, 1), -20000);
        EXPECT_EQ(SearchPosition(position, 6, 0, -3000, 100000), -3000);
    }
    {
        // Above the limit nothing is asked.
        ProbeScope db(2, [](const auto&) { return ResultDraw; });
        SearchPosition(position, 4);
        EXPECT_EQ(pomix_test::ProbeCalls, 0);
    }
}

// A position the search reaches again by quiet king moves scores 0; the
// same node reached by another line is searched. Kings a1, c1 and e1
// against a king on a7 (squares 28, 29, 30 and 4): Black is two kings behind.
TEST_F(PomixSearch, QuietKingMovesBackToAPositionScoreADraw) {
    std::string kings(32, '.');
    kings[28] = 'W';
    kings[29] = 'W';
    kings[30] = 'W';
    kings[4] = 'B';
    auto play = [](const char* text) {
        const int n = GenerateMoves();
        for (int i = 1; i <= n; ++i) {
            char t[kMoveTextSize];
            MoveText(CurrentPly().moves[i], t);
            if (strcmp(t, text) == 0) {
                MakeMove(i);
                return true;
            }
        }
        return false;
    };
    struct Case {
        const char* what;
        std::vector<const char*> line;  // from the root; the last position is searched
        bool draw;
    } cases[] = {
        {"back to the position after the first move", {"c1d2", "a7b8", "d2c1", "b8a7", "c1d2"}, true},
        {"a new position", {"c1d2", "a7b8", "d2c1", "b8c7", "c1d2"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearTable();
        LoadPosition((kings + "w").c_str());
        for (size_t k = 0; k < c.line.size(); ++k) {
            ASSERT_TRUE(play(c.line[k])) << c.line[k];
            // The node after the first move is searched as the search
            // passes it, which keeps its keys.
            if (k == 0) Search(-100000, 100000, 2, 1, 1, 1, 0);
        }
        ASSERT_EQ(Ply, 5);
        const int32_t v = Search(-100000, 100000, 1, 1, 1, 1, 0);  // the node alone: its children are quiescent
        if (c.draw)
            EXPECT_EQ(v, 0);
        else
            EXPECT_LT(v, -100) << "two kings behind";
        while (Ply > 0) UnmakeMove();
    }
}

TEST_F(PomixSearch, AStoppedNodeStoresNothing) {
    LoadPosition(pomix_test::kStart);
    int32_t k1, k2;
    uint32_t slot;
    ComputeKeys(k1, k2, slot);
    EngineStopped = true;
    EXPECT_EQ(Search(-50, 50, 6, 1, 1, 1, 0), -50);
    EXPECT_EQ(EntryAt(slot)->check1, 0);
    EngineStopped = false;
    // Time out: the deadline has passed before the first node.
    SearchDeadline = 0;
    SearchStartTick -= 10;
    EXPECT_EQ(Search(-50, 50, 6, 1, 1, 1, 0), -50);
    EXPECT_TRUE(TimedOut.load());
    EXPECT_EQ(EntryAt(slot)->check1, 0);
    // A search that stops part-way leaves the board as it found it.
    TimedOut = false;
    SearchDeadline = 100000000;
    SearchStartTick = plat::GetTickCount();
    std::thread stopper([] {
        plat::Sleep(30);
        EngineStopped = true;
    });
    uint8_t before[256];
    memcpy(before, Board, sizeof before);
    Search(-100000, 100000, 40, 1, 1, 1, 0);
    stopper.join();
    EXPECT_EQ(memcmp(before, Board, sizeof before), 0);
    EXPECT_EQ(Ply, 0);
}

TEST_F(PomixSearch, SingleCaptureIsPlayedEvenBelowAlpha) {
    // White man c3 must take d4 and is taken back by f6; white keeps a king
    // on h2. The one capture's value is returned as it is (not alpha).
    std::string s(32, '.');
    s[21] = 'w';
    s[17] = 'b';
    s[10] = 'b';
    s[7] = 'b';
    s[27] = 'W';
    LoadPosition((s + "w").c_str());
    ASSERT_EQ(GenerateCaptures(), 1);
    const int32_t v = Quiescence(10000, 10001);
    EXPECT_LT(v, 10000);
}

}  // namespace
