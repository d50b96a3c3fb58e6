// The evaluation, the database probes, the node search and the root search
// of the English checkers build, with a clock and a database the tests
// control.
#include <cstdio>
#include <cstring>

#include "search_support.h"

namespace {

using namespace vstest;
using vxtest::PositionOf;

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSearchState(); }
    void TearDown() override { RestoreSearchState(); }
};

// ---- Evaluation ---------------------------------------------------------------------

TEST_F(SearchTest, EvaluationIsMaterialPlusTheTables) {
    struct Case {
        const char* what;
        std::string position;
        int expected;  // worked out by hand from the tables
    };
    const Case cases[] = {
        {"the start position is even", INITIAL_POSITION_STRING, 0},
        {"a man on c7 (+20) against a man on f2 (its mirror, +20)", PositionOf({"c7"}, {}, {"f2"}, {}, 'w'), 0},
        {"king d4 (+5) against king b8 (turned: g1, -5)", PositionOf({}, {"d4"}, {}, {"b8"}, 'w'), 135 - 125},
        {"man a1 (-5) against man e5 (turned: d4, +1)", PositionOf({"a1"}, {}, {"e5"}, {}, 'b'), 95 - 101},
        {"a man on its crowning row's edge a7 (-5) and a king on h2 (-5)", PositionOf({"a7"}, {"h2"}, {}, {}, 'w'),
         95 + 125},
        {"black men on g3 and b6: turned to b6 (0) and g3 (0)", PositionOf({}, {}, {"g3", "b6"}, {}, 'w'), -200},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(PositionFromText(c.position.c_str())) << c.what;
        EXPECT_EQ(Evaluate(), c.expected) << c.what;
    }
}

// ---- Database probes ----------------------------------------------------------------

TEST_F(SearchTest, ProbeBoardsAreSeenFromTheSideToMove) {
    fakedb::FakeTabelink fake;
    fakedb::Init(fake);
    fake.answer = [](const std::array<uint8_t, 32>&) { return 0; };
    Database = &fake.object;
    for (char side : {'w', 'b'}) {
        const std::string position = PositionOf({"c3", "h2"}, {"b8"}, {"d6", "a5"}, {"g1", "e3"}, side);
        ASSERT_TRUE(PositionFromText(position.c_str()));
        fake.boards.clear();
        EXPECT_EQ(side == 'w' ? ProbeEgdbWhite() : ProbeEgdbBlack(), 0);
        ASSERT_EQ(fake.boards.size(), 1u);
        EXPECT_EQ(fake.boards[0], fakedb::ProbeBoardOf(position)) << "side " << side;
    }
    Database = nullptr;
    EXPECT_EQ(ProbeEgdbWhite(), ResultUnknown);
    EXPECT_EQ(ProbeEgdbBlack(), ResultUnknown);
}

// ---- Node search ----------------------------------------------------------------------

struct NodeCase {
    const char* what;
    std::string position;
    bool white;  // which node is called
    int depth, ply, alpha, beta;
    bool pv;
    int expected;
};

int CallNode(const NodeCase& c) {
    EXPECT_TRUE(PositionFromText(c.position.c_str())) << c.what;
    ResetMoveList();
    const int v = c.white ? AlphaBetaWhite(c.depth, c.ply, c.alpha, c.beta, c.pv, true)
                          : AlphaBetaBlack(c.depth, c.ply, c.alpha, c.beta, c.pv, true);
    EXPECT_EQ(MoveStackFree, MoveStack) << c.what << ": the node leaves the move stack as it found it";
    return v;
}

TEST_F(SearchTest, NodeCases) {
    // White man h2 is blocked by g3 and cannot take it (f4 is occupied).
    const std::string whiteBlocked = PositionOf({"h2"}, {}, {"g3", "f4"}, {}, 'w');
    const std::string blackBlocked = PositionOf({"g7", "f6"}, {}, {"h8"}, {}, 'b');
    const NodeCase cases[] = {
        {"White without a move has lost at that ply", whiteBlocked, true, 3, 5, -10000, 10000, true, 5 - 10000},
        {"Black without a move has lost at that ply", blackBlocked, false, 3, 5, -10000, 10000, true, 10000 - 5},
        {"White without pieces has lost", PositionOf({}, {}, {"c5"}, {}, 'w'), true, 1, 2, -10000, 10000, false,
         2 - 10000},
        {"quiescence without capture or promotion is the evaluation (White)",
         PositionOf({"c3"}, {}, {"f6"}, {}, 'w'), true, 0, 1, -10000, 10000, true, 101 - 101},
        {"quiescence without capture or promotion is the evaluation (Black)",
         PositionOf({"c3", "e3"}, {}, {"f6"}, {}, 'b'), false, 0, 1, -10000, 10000, true, 202 - 101},
        {"a capture is searched below depth 1 (quiescence then stands pat)",
         PositionOf({"c3"}, {}, {"d4"}, {}, 'w'), true, 0, 1, -10000, 10000, true, 101},
        {"a capture is searched below depth 1 (Black)", PositionOf({"d4"}, {}, {"c5"}, {}, 'b'), false, -3, 4,
         -10000, 10000, true, -101},
        // c7 stands at 120 against king a1 (turned h8: 125); crowning on b8
        // or d8 gives a king at -5 of its table: 125 against 125.
        {"quiescence searches the promotion steps", PositionOf({"c7"}, {}, {}, {"a1"}, 'w'), true, 0, 1, -10000,
         10000, true, 0},
        // 202 - 95 = 107 >= 0 + 75.
        {"futility at depth 2 off the principal variation returns beta + 75",
         PositionOf({"c3", "e3"}, {}, {"h8"}, {}, 'w'), true, 2, 3, -100, 0, false, 75},
        {"Black's futility at depth 2 returns alpha - 75", PositionOf({"a1"}, {}, {"d6", "f6"}, {}, 'b'), false, 2,
         3, 0, 100, false, -75},
        {"futility at depth 1 has no margin", PositionOf({"c3", "e3"}, {}, {"h8"}, {}, 'w'), true, 1, 3, -100, 0,
         false, 0},
        {"no futility on the principal variation", PositionOf({"c3", "e3"}, {}, {"h8"}, {}, 'w'), true, 2, 3, -100,
         0, true, -999999},
    };
    for (const NodeCase& c : cases) {
        const int v = CallNode(c);
        if (c.expected == -999999)
            EXPECT_NE(v, 75) << c.what;
        else
            EXPECT_EQ(v, c.expected) << c.what;
    }
}

TEST_F(SearchTest, DatabaseAnswersInTheNode) {
    fakedb::FakeTabelink fake;
    fakedb::Init(fake);
    Database = &fake.object;
    DbMaxPieces = 5;
    // Five pieces, no capture for either side.
    const std::string white = PositionOf({"a1", "c1"}, {"h8"}, {"b6", "d6"}, {}, 'w');
    const std::string black = PositionOf({"a1", "c1"}, {"h8"}, {"b6", "d6"}, {}, 'b');
    struct Case {
        const char* what;
        const std::string& position;
        int answer;
        int expected;
    };
    const Case cases[] = {
        {"White wins: 5000 - ply", white, ResultWin, 5000 - 3},
        {"White loses: ply - 5000", white, ResultLoss, 3 - 5000},
        {"a draw is 0", white, ResultDraw, 0},
        {"Black wins: ply - 5000, White-relative", black, ResultWin, 3 - 5000},
        {"Black loses", black, ResultLoss, 5000 - 3},
    };
    for (const Case& c : cases) {
        fake.answer = [&](const std::array<uint8_t, 32>&) { return c.answer; };
        fake.boards.clear();
        const NodeCase node{c.what, c.position, c.position[32] == 'w', 4, 3, -10000, 10000, false, 0};
        EXPECT_EQ(CallNode(node), c.expected) << c.what;
        ASSERT_EQ(fake.boards.size(), 1u) << c.what;
        EXPECT_EQ(fake.boards[0], fakedb::ProbeBoardOf(c.position)) << c.what;
    }

    // No answer: the search goes on below.
    fake.answer = [](const std::array<uint8_t, 32>&) { return int(ResultUnknown); };
    fake.boards.clear();
    CallNode({"no answer", white, true, 2, 3, -10000, 10000, false, 0});
    EXPECT_GT(fake.boards.size(), 1u) << "the children are probed too";

    // More pieces than the database holds: no probe.
    DbMaxPieces = 4;
    fake.answer = [](const std::array<uint8_t, 32>&) { return int(ResultWin); };
    fake.boards.clear();
    EXPECT_NE(CallNode({"too many pieces", white, true, 1, 3, -10000, 10000, false, 0}), 5000 - 3);
    EXPECT_TRUE(fake.boards.empty());
}

TEST_F(SearchTest, RootAnswerAfterAQuietKingMoveIsSearchedOn) {
    fakedb::FakeTabelink fake;
    fakedb::Init(fake);
    Database = &fake.object;
    DbMaxPieces = 5;
    const std::string position = PositionOf({"a1", "c1"}, {"h8"}, {"b6", "d6"}, {}, 'w');
    int calls = 0;
    fake.answer = [&](const std::array<uint8_t, 32>&) { return ++calls == 1 ? int(ResultWin) : int(ResultUnknown); };
    RootDbResult[1] = ResultWin;  // White's value at the root

    // Each search starts with an empty table (a set-up empties it).
    auto search = [&](uint8_t quietKingMove) {
        EXPECT_TRUE(PositionFromText(position.c_str()));
        QuietKingMove[QuietKingIndex(2)] = quietKingMove;  // the move that led to ply 3
        calls = 0;
        ResetMoveList();
        return AlphaBetaWhite(2, 3, -10000, 10000, false, true);
    };
    EXPECT_EQ(search(0), 5000 - 3);
    EXPECT_EQ(calls, 1);
    EXPECT_NE(search(1), 5000 - 3) << "the same answer as at the root, after a quiet king move";
    EXPECT_GT(calls, 1) << "the search went on below";
    RootDbResult[1] = ResultDraw;  // an answer other than the root's is taken
    EXPECT_EQ(search(1), 5000 - 3);
}

TEST_F(SearchTest, NoCapturesTablesAreAskedOnlyWithoutACapture) {
    fakedb::FakeTabelink fake;
    fakedb::Init(fake);
    Database = &fake.object;
    DbMaxPieces = 6;
    NoCapturesMarker = true;
    fake.answer = [](const std::array<uint8_t, 32>&) { return int(ResultWin); };
    // White can take d4: no probe here, the capture is searched.
    const std::string capture = PositionOf({"c3", "a1"}, {}, {"d4", "h8"}, {}, 'w');
    ResetMoveList();
    ASSERT_TRUE(PositionFromText(capture.c_str()));
    const int v = AlphaBetaWhite(1, 3, -10000, 10000, true, true);
    EXPECT_NE(v, 5000 - 3);
    for (const auto& board : fake.boards) EXPECT_NE(board, fakedb::ProbeBoardOf(capture));
    // Without a capture the answer is taken.
    const std::string quiet = PositionOf({"c3", "a1"}, {}, {"f6", "h8"}, {}, 'w');
    EXPECT_EQ(CallNode({"no capture", quiet, true, 1, 3, -10000, 10000, true, 0}), 5000 - 3);
}

// The deepest ply and a nearly full move stack end the search in the
// evaluation, however much depth is left.
TEST_F(SearchTest, PlyAndMoveStackBounds) {
    const std::string position = PositionOf({"c3", "e3"}, {"d4"}, {"d6", "f6"}, {"a1"}, 'w');
    ASSERT_TRUE(PositionFromText(position.c_str()));
    const int e = Evaluate();
    ResetMoveList();
    EXPECT_EQ(AlphaBetaWhite(30, kMaxSearchPly, -10000, 10000, true, true), e);
    // One ply below the bound the node searches and its children stop.
    ResetMoveList();
    const int v = AlphaBetaWhite(30, kMaxSearchPly - 1, -10000, 10000, true, true);
    EXPECT_GT(v, -10000);
    EXPECT_LT(v, 10000);
    EXPECT_EQ(MoveStackFree, MoveStack);
    // Too little room left on the move stack.
    MoveStackFree = MoveStack + kMoveStackSize - kMoveStackReserve + 1;
    MoveRecord* before = MoveStackFree;
    EXPECT_EQ(AlphaBetaWhite(30, 5, -10000, 10000, true, true), e);
    EXPECT_EQ(MoveStackFree, before);
    EXPECT_FALSE(MoveStackOverflow);
    ResetMoveList();
}

// ---- Time budget --------------------------------------------------------------------

TEST_F(SearchTest, TimeBudgetTable) {
    struct Case {
        int remaining, increment;
        uint32_t fixed;
        uint32_t soft, normal, extended;
    };
    const Case cases[] = {
        {6000, 0, 0, 200, 800, 2000},
        {900, 0, 0, 100, 300, 300},
        {2000, 0, 0, 100, 100, 100},
        {6000, 1000, 0, 700, 2000, 2000},          // half the increment is added
        {300000, 0, 0, 11960, 47840, 100000},      // five minutes
        {0, 0, 0, 100, 100, 100},                  // no time at all
        {-5000, -200, 0, 100, 100, 100},           // negative times count as none
        {6000, 0, 1500, 1500, 1500, 1500},         // a fixed time per move rules
        // 4b does not fit in 32 bits: normal is still capped by t / 3.
        {INT32_MAX, INT32_MAX, 0, 715827882, 715827882, 715827882},
    };
    for (const Case& c : cases) {
        RemainingTime = c.remaining;
        TimeIncrement = c.increment;
        FixedMoveTime = c.fixed;
        InitTimeBudget();
        EXPECT_EQ(SoftLimit, c.soft) << c.remaining << " ms";
        EXPECT_EQ(NormalLimit, c.normal) << c.remaining << " ms";
        EXPECT_EQ(ExtendedLimit, c.extended) << c.remaining << " ms";
    }
}

TEST_F(SearchTest, TimeControlCallsSetTheRemainingTime) {
    EI_SetTimeControl(5, 0);
    EXPECT_EQ(RemainingTime.load(), 300000);
    EXPECT_EQ(TimeIncrement.load(), 0);
    EI_SetTimeControl(1, 2500);
    EXPECT_EQ(RemainingTime.load(), 60000);
    EXPECT_EQ(TimeIncrement.load(), 2500);
    EI_SetTime(4321, 99);
    EXPECT_EQ(RemainingTime.load(), 4321);
    EI_SetTime(-10, 99);
    EXPECT_EQ(RemainingTime.load(), 0);
    EI_SetTimeControl(100000, -1);  // no overflow, no negative increment
    EXPECT_EQ(RemainingTime.load(), INT32_MAX);
    EXPECT_EQ(TimeIncrement.load(), 0);
}

// A clock that follows the node count: the search must end within one
// check interval after the limit that applies.
TEST_F(SearchTest, SearchEndsWithinTheBudget) {
    for (int remaining : {6000, 30000}) {
        ResetSearchState();
        RemainingTime = remaining;
        gNodesPerMs = 50;  // 50 nodes per test millisecond
        const SearchResult r = SearchPosition(INITIAL_POSITION_STRING, kMaxDepthIndex);
        EXPECT_FALSE(r.move.empty());
        EXPECT_GE(r.depth, 1);
        EXPECT_LE(ElapsedMs(), ExtendedLimit + 60) << remaining << " ms";
        // It stopped for time: either an iteration ended after the soft limit
        // or the search was cut at the normal (or extended) limit.
        EXPECT_GE(ElapsedMs(), SoftLimit) << remaining << " ms";
    }
}

TEST_F(SearchTest, SoftLimitIsTestedAfterEachIteration) {
    RemainingTime = 6000;  // soft limit 200
    gClockStep = 150;      // every reading of the clock moves it on by 150 ms
    const SearchResult r = SearchPosition(INITIAL_POSITION_STRING, kMaxDepthIndex);
    EXPECT_FALSE(r.move.empty());
    // The first iteration reads the clock a few times and ends past 200 ms.
    EXPECT_EQ(r.depth, 1);
}

TEST_F(SearchTest, AnalysisAndPonderingIgnoreTheClock) {
    for (std::atomic<bool>* flag : {&Analysing, &Pondering}) {
        ResetSearchState();
        RemainingTime = 1000;
        gNodesPerMs = 1;  // the clock races
        *flag = true;
        const SearchResult r = SearchPosition(INITIAL_POSITION_STRING, 8);
        EXPECT_EQ(r.depth, 7) << "all iterations below depth index 8 complete";
        *flag = false;
    }
}

TEST_F(SearchTest, StopRequestEndsTheSearch) {
    StopRequested = true;
    const SearchResult r = SearchPosition(INITIAL_POSITION_STRING, kMaxDepthIndex);
    EXPECT_FALSE(r.move.empty()) << "the search still names a move";
    EXPECT_LE(r.depth, 1);
    EXPECT_TRUE(gReports.Take().empty()) << "no reports while a stop is wanted";
}

// ---- Root search ----------------------------------------------------------------------

TEST_F(SearchTest, NoMoveGivesNull) {
    ASSERT_TRUE(PositionFromText(PositionOf({"h2"}, {}, {"g3", "f4"}, {}, 'w').c_str()));
    ResetMoveList();
    EXPECT_EQ(SearchRoot(), nullptr);
    ASSERT_TRUE(PositionFromText(PositionOf({"h2"}, {}, {}, {}, 'b').c_str()));
    EXPECT_EQ(SearchRoot(), nullptr);
}

TEST_F(SearchTest, SingleMoveIsReturnedWithoutSearchUnlessWanted) {
    // White's only move is d4 taking c5.
    const std::string position = PositionOf({"d4", "a1"}, {}, {"c5", "h8"}, {}, 'w');
    SearchResult r = SearchPosition(position, kMaxDepthIndex);
    EXPECT_EQ(r.move, "d4:c5:b6");
    EXPECT_EQ(r.depth, 0) << "no iteration";
    EXPECT_EQ(r.nodes, 0);
    const auto reports = gReports.Take();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].depth, 0);
    EXPECT_EQ(reports[0].score, 0);
    EXPECT_EQ(reports[0].line, "d4:c5:b6");
    for (std::atomic<bool>* flag : {&Analysing, &Silent, &Pondering}) {
        *flag = true;
        r = SearchPosition(position, 6);
        *flag = false;
        EXPECT_EQ(r.move, "d4:c5:b6");
        EXPECT_EQ(r.depth, 5) << "searched";
    }
}

TEST_F(SearchTest, FourthDecisiveIterationEndsTheSearch) {
    // Either capture takes Black's last piece. The first iteration ends in
    // the quiescence, which stands pat; from the second on the win at ply 1
    // is seen.
    const std::string position = PositionOf({"c3", "e3"}, {}, {"d4"}, {}, 'w');
    const SearchResult r = SearchPosition(position, kMaxDepthIndex);
    EXPECT_EQ(r.score, 10000 - 1);
    EXPECT_EQ(r.depth, 9) << "decisive iterations 3, 5, 7 and 9";
    // While analysing the search goes on.
    Analysing = true;
    EXPECT_EQ(SearchPosition(position, 12).depth, 11);
}

TEST_F(SearchTest, FixedDepthSearchesRepeat) {
    const std::string positions[] = {
        INITIAL_POSITION_STRING,
        PositionOf({"a1", "c1", "e1", "b2", "f2", "c3", "g3", "d4"}, {},
                   {"b8", "d8", "a7", "e7", "d6", "f6", "h6", "e5"}, {}, 'b'),
        PositionOf({"c3", "e3", "g3"}, {"b2"}, {"b6", "d6"}, {"g7", "e7"}, 'w'),
    };
    for (const std::string& p : positions) {
        const SearchResult a = SearchPosition(p, 10);
        const SearchResult b = SearchPosition(p, 10);
        EXPECT_FALSE(a.move.empty());
        EXPECT_EQ(a.move, b.move) << p;
        EXPECT_EQ(a.score, b.score) << p;
        EXPECT_EQ(a.nodes, b.nodes) << p;
        EXPECT_EQ(a.depth, 9) << p;
        EXPECT_FALSE(refck::After(p, a.move).empty()) << "legal: " << a.move;
    }
}

// Small positions in which the side to move wins by force within five
// plies but not three (picked from random positions by the reference's
// brute force, which the test repeats): the engine picks a move after which
// the opponent loses by force, and scores it as a win.
TEST_F(SearchTest, ForcedWinsAgreeWithBruteForce) {
    const char* positions[] = {
        "....b..........b...............wb", ".....w................W.b.......w", "..bb...........w................b",
        ".......b...........W............w", "..........b......w............w.w", ".........b.........b..........w.b",
        "..b..............b.......W......b", ".............B.b........w.......b", ".b....................W.........w",
        ".....b....b............w........b", ".W.....b........................w", ".........B....................w.b",
        "..W..Bb........w................b", "......b...................w..w..w", ".b...................W..........w",
        ".....B...b...............w......b", "........b.........w......w......w", ".......w.B........b.............b",
        ".b........B....................wb", "...b..........B.........W.......b", ".........W......b............w..w",
        "..........b....................wb", "......b...................W.....w", ".....b......B...........w.......b",
    };
    for (const char* p : positions) {
        ASSERT_GE(refck::Moves(p).size(), 2u) << p;
        ASSERT_NE(refck::Solve(p, 3), refck::Win) << p;
        ASSERT_EQ(refck::Solve(p, 5), refck::Win) << p;
        const SearchResult r = SearchPosition(p, 9);
        const std::string after = refck::After(p, r.move);
        ASSERT_FALSE(after.empty()) << p << " " << r.move;
        EXPECT_EQ(refck::Solve(after, 6), refck::Loss) << p << ": " << r.move << " does not win";
        EXPECT_GT(r.score, 4000) << p;
    }
}

// Small positions lost by force within four plies: the engine sees it.
TEST_F(SearchTest, ForcedLossesAreSeen) {
    const char* positions[] = {
        "......b........b.......w........w", "B.b.....w.......................w", ".........Bb.......b......w......w",
        ".......B..b..b...........w......w", ".................b.......w......b", ".............Bb..........w......w",
        "..............b.....W.........w.b", "......b......W.....w............b", ".........b......B.b..........w..w",
        "b.b............B.w..............w", ".......b....B..........w........w", ".b...............w..............w",
        "............b.B........w........w", ".B........b....b..........w.....w", "......Bb..........w.............w",
        "...........b....wB.........b....w",
    };
    for (const char* p : positions) {
        ASSERT_GE(refck::Moves(p).size(), 2u) << p;
        ASSERT_EQ(refck::Solve(p, 4), refck::Loss) << p;
        const SearchResult r = SearchPosition(p, 9);
        EXPECT_LT(r.score, -4000) << p;
    }
}

// Positions with one move that wins material within five plies, better by
// at least a man than any other move (picked from random positions by the
// reference's material minimax, which the test repeats): the engine plays
// it.
TEST_F(SearchTest, MaterialShotsAgreeWithBruteForce) {
    const char* positions[] = {
        "b....w.......w....b....b...w...ww", "b..bb.......w.www....bw...b.....b",
        "......bb..b....w....w..........ww", ".b.......w..b.b..........w.....ww",
        "b.b.........b...b..b.w..ww..w.w.w", ".....wbwb...w..w.b.b........w...w",
        ".....b....b....b.b.bw...w.w....wb", "..b.w...b..w....ww.........b...ww",
    };
    for (const char* p : positions) {
        const auto moves = refck::Moves(p);
        ASSERT_GE(moves.size(), 2u);
        int best = -100000, second = -100000;
        std::string bestText;
        for (const auto& m : moves) {
            const int v = -refck::MaterialMinimax(m.after, 4);
            if (v > best) {
                second = best;
                best = v;
                bestText = m.text;
            } else if (v > second) {
                second = v;
            }
        }
        ASSERT_GE(best, refck::MaterialOf(p) + 100) << p;
        ASSERT_GE(best, second + 100) << p;
        const SearchResult r = SearchPosition(p, 7);
        EXPECT_EQ(r.move, bestText) << p;
    }
}

TEST_F(SearchTest, BookMoveIsTakenUnlessAnalysing) {
    vxtest::TempFolder folder;
    const vxtest::ReferenceKeys keys;
    // One book move from the start position: c3d4.
    const std::string after = refck::After(INITIAL_POSITION_STRING, "c3d4");
    ASSERT_FALSE(after.empty());
    const uint64_t key = keys.KeyOf(after);
    BookRecord record{static_cast<uint32_t>(key), static_cast<uint32_t>(key >> 32), 50, 0};
    std::vector<uint8_t> bytes(16);
    EncodeBookRecord(record, bytes.data());
    vxtest::WriteBytes(folder.File("book.bk"), bytes);
    ASSERT_EQ(LoadBook(folder.File("book.bk").c_str()), 1);

    SearchResult r = SearchPosition(INITIAL_POSITION_STRING, 6);
    EXPECT_EQ(r.move, "c3d4");
    EXPECT_EQ(r.depth, 0) << "no search";
    Analysing = true;
    r = SearchPosition(INITIAL_POSITION_STRING, 4);
    EXPECT_EQ(r.depth, 3) << "an analysis searches";
    Analysing = false;
    CloseBook();
}

// ---- Reports --------------------------------------------------------------------------

TEST_F(SearchTest, NumericReports) {
    gClockStep = 700;  // past a second within a few readings: current moves are shown
    const std::string position = PositionOf({"c3", "e3", "g3"}, {}, {"b6", "d6", "f6"}, {}, 'b');
    const SearchResult r = SearchPosition(position, 6);
    const auto reports = gReports.Take();
    ASSERT_FALSE(reports.empty());
    std::vector<std::string> legal;
    for (const auto& m : refck::Moves(position)) legal.push_back(m.text);
    bool sawCurrent = false;
    for (const Report& rep : reports) {
        EXPECT_FALSE(rep.text);
        EXPECT_TRUE(std::find(legal.begin(), legal.end(), rep.line) != legal.end()) << rep.line;
        EXPECT_TRUE(rep.depth == 1 || rep.depth == 3 || rep.depth == 5) << rep.depth;
        EXPECT_GE(rep.speed, 0);
        if (!rep.current.empty()) {
            sawCurrent = true;
            // "n/m   move"
            int n = 0, m = 0;
            char move[64] = "";
            ASSERT_EQ(sscanf(rep.current.c_str(), "%d/%d   %63s", &n, &m, move), 3) << rep.current;
            EXPECT_GE(n, 1);
            EXPECT_EQ(m, static_cast<int>(legal.size()));
            EXPECT_TRUE(std::find(legal.begin(), legal.end(), move) != legal.end()) << move;
        }
    }
    EXPECT_TRUE(sawCurrent);
    // The last report is the finished iteration, with the engine's score.
    EXPECT_EQ(reports.back().score, r.score);
    EXPECT_EQ(reports.back().line, r.move);
    EXPECT_TRUE(reports.back().current.empty());
}

TEST_F(SearchTest, TextReportsArePreferred) {
    InfoExCallback = TextReport;  // the numeric one stays set
    const SearchResult r = SearchPosition(INITIAL_POSITION_STRING, 4);
    const auto reports = gReports.Take();
    ASSERT_FALSE(reports.empty());
    for (const Report& rep : reports) {
        EXPECT_TRUE(rep.text) << "only the text callback is used";
        char* end = nullptr;
        strtol(rep.scoreText.c_str(), &end, 10);
        EXPECT_TRUE(*end == '\0' && !rep.scoreText.empty()) << rep.scoreText;
        strtol(rep.depthText.c_str(), &end, 10);
        EXPECT_TRUE(*end == '\0' && !rep.depthText.empty()) << rep.depthText;
        EXPECT_EQ(rep.speedText, "---") << "the clock stands still";
        EXPECT_LT(rep.line.size(), 256u);
    }
    EXPECT_EQ(reports.back().scoreText, std::to_string(r.score));
    EXPECT_EQ(reports.back().depthText, "3");
    EXPECT_EQ(reports.back().line, r.move);
    // The address handed over is that of the record whose first field is
    // the line.
    ASSERT_NE(InfoText, nullptr);
    EXPECT_EQ(InfoText->line, InfoText->lineBuffer);
}

TEST_F(SearchTest, SilentSearchesDoNotReport) {
    Silent = true;
    SearchPosition(INITIAL_POSITION_STRING, 4);
    Silent = false;
    EXPECT_TRUE(gReports.Take().empty());
}

TEST_F(SearchTest, BoardArrayAndStandardOutputReports) {
    InfoCallback = nullptr;
    char buffer[40];
    memset(buffer, 'x', sizeof buffer);
    BoardArrayReport = buffer;
    BoardArrayReportSize = 24;  // smaller than a report line: cut, never overrun
    SearchPosition(INITIAL_POSITION_STRING, 2);
    EXPECT_EQ(strlen(buffer), 23u);
    EXPECT_EQ(buffer[30], 'x');
    BoardArrayReport = nullptr;
    testing::internal::CaptureStdout();
    SearchPosition(INITIAL_POSITION_STRING, 2);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("depth: 1\tscore: "), std::string::npos) << out;
    EXPECT_NE(out.find("\ttime: 0.000\tspeed: 0\tbest: "), std::string::npos) << out;
}

// While pondering the report line is the predicted line and the best move;
// a line of sixteen steps of long captures fits neither buffer whole and
// is cut, never written past the end.
TEST_F(SearchTest, PredictedLineTextsStayInTheirBuffers) {
    const char* longCapture = "a1:b2:d4:f6:h8:g7:e5:c3:e1:f2:d4:b6:a7";  // 38 characters
    for (int i = 0; i < kPredictedSteps; ++i) {
        strcpy(PredictedLine[i].opponentText, longCapture);
        strcpy(PredictedLine[i].engineText, longCapture);
    }
    LineStart = 0;
    LineEnd = kPredictedSteps - 1;
    BuildPredictedLineText();
    const std::string line = PredictedLineText;
    EXPECT_LT(line.size(), static_cast<size_t>(kLineTextSize));
    EXPECT_EQ(line.substr(0, 2), "( ");
    EXPECT_EQ(line.substr(line.size() - 2), ") ");
    EXPECT_NE(line.find(longCapture), std::string::npos);
    // A short line whole: opponent, reply, ..., the last opponent move.
    strcpy(PredictedLine[0].opponentText, "c3d4");
    strcpy(PredictedLine[0].engineText, "b6a5");
    strcpy(PredictedLine[1].opponentText, "d4c5");
    LineStart = 0;
    LineEnd = 1;
    BuildPredictedLineText();
    EXPECT_STREQ(PredictedLineText, "( c3d4 b6a5 d4c5 ) ");
    LineStart = 1;
    BuildPredictedLineText();
    EXPECT_STREQ(PredictedLineText, "( d4c5 ) ");
    LineStart = 2;
    BuildPredictedLineText();
    EXPECT_STREQ(PredictedLineText, "");

    // Reports while pondering with the long line.
    for (int i = 0; i < kPredictedSteps; ++i) strcpy(PredictedLine[i].opponentText, longCapture);
    LineStart = 0;
    LineEnd = kPredictedSteps - 1;
    BuildPredictedLineText();
    for (bool text : {false, true}) {
        InfoExCallback = text ? TextReport : nullptr;
        Pondering = true;
        SearchPosition(INITIAL_POSITION_STRING, 2);
        Pondering = false;
        const auto reports = gReports.Take();
        ASSERT_FALSE(reports.empty());
        for (const Report& rep : reports) {
            EXPECT_LE(rep.line.size(), 255u);
            EXPECT_EQ(rep.line.substr(0, 2), "( ");
        }
    }
    LineStart = 1;
    LineEnd = 0;
    PredictedLineText[0] = '\0';
    // A short line: the best move follows it.
    strcpy(PredictedLine[0].opponentText, "c3d4");
    LineStart = 0;
    LineEnd = 0;
    BuildPredictedLineText();
    InfoExCallback = nullptr;
    Pondering = true;
    const SearchResult r = SearchPosition(INITIAL_POSITION_STRING, 2);
    Pondering = false;
    EXPECT_EQ(gReports.Take().back().line, "( c3d4 ) " + r.move);
    LineStart = 1;
    LineEnd = 0;
    PredictedLineText[0] = '\0';
}

// The first iteration starts from a score no search reaches: the first move
// fails low against it and is searched again with a full window (the node
// search is fail-soft, so its result lies below the window's bound).
TEST_F(SearchTest, AspirationFailureIsSearchedAgain) {
    const SearchResult r = SearchPosition(INITIAL_POSITION_STRING, 1);
    EXPECT_EQ(r.depth, 1);
    const auto reports = gReports.Take();
    // Report of move 1 at depth 1 with the previous score 0, then the report
    // of the fail low with its score, then the other moves and the end.
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports[0].score, 0);
    EXPECT_LT(reports[1].score, 15000 - 33) << "the fail-low report";
    // The score of the finished iteration is a true score of the start
    // position, not a bound from the first window.
    EXPECT_LT(r.score, 100);
    EXPECT_GT(r.score, -100);
}

}  // namespace
