// The give-away builds' evaluation, node search and root, checked against the
// tests' own rules and a brute-force give-away solver. Compiled once for the
// Russian give-away build and once for the English give-away build.
#include <cstring>
#include <random>
#include <set>

#include "board_array_calls.h"
#include "giveaway_rules.h"
#include "giveaway_search.h"
#include "random_positions.h"
#include "search_support.h"

#if VORANTEX_BUILD == 2
#define BUILD_SUITE(name) name##RussianLosers
#elif VORANTEX_BUILD == 3
#define BUILD_SUITE(name) name##CheckersLosers
#else
#error "the give-away tests are built for the give-away builds only"
#endif

namespace {

using namespace vstest;
using vxtest::PositionOf;

constexpr bool kRussian = kSettings.russianRules;
constexpr garef::Rules kRules = kRussian ? garef::Rules::Russian : garef::Rules::English;

class GiveawayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSearchState();
        for (BoardCell*& c : CaptureMarker) c = nullptr;
    }
    void TearDown() override {
        RestoreSearchState();
        Analysing = false;
    }
};

// ---- Evaluation -------------------------------------------------------------------------

TEST_F(GiveawayTest, BUILD_SUITE(Evaluation)) {
    struct Case {
        const char* what;
        std::string position;
        int russian;  // worked out by hand from the tables
        int english;
    };
    const Case cases[] = {
        // Russian: c3 +10, a1 -10, king -40; black f6 (turned: c3) 10, black
        // king -40. English: c3 6 + 2 + 2 (b4, d4 free), a1 1 + 2 (b2 free),
        // king e5 20; black f6 (turned: c3) 6 + 2 (g5 free; e5 taken), king
        // b8 (turned: g1) 5.
        {"men and kings", PositionOf({"c3", "a1"}, {"e5"}, {"f6"}, {"b8"}, 'w'), 10 - 10 - 40 - (10 - 40),
         (6 + 4) + (1 + 2) + 20 - ((6 + 2) + 5)},
        // English: king d4 20; black b6, f6, h6 turned to g3, e3, a3 with
        // their free squares in front, king a1 turned to h8.
        {"a lone white king, whatever Black has", PositionOf({}, {"d4"}, {"b6", "f6", "h6"}, {"a1"}, 'b'), 100,
         20 - (5 + 2 + 2) - (6 + 2 + 2) - (1 + 2) - 5},
        {"a lone black king", PositionOf({"c3", "e3"}, {}, {}, {"d6"}, 'w'), -100, (6 + 4) + (6 + 4) - 15},
        {"both lone kings: White's counts", PositionOf({}, {"a1"}, {}, {"h8"}, 'w'), 100, 5 - 5},
        {"a lone man is no lone king", PositionOf({"c3"}, {}, {"f6"}, {}, 'w'), 10 - 10, (6 + 4) - (6 + 4)},
        {"the start position is even", INITIAL_POSITION_STRING, 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(PositionFromText(c.position.c_str())) << c.what;
        EXPECT_EQ(GiveawayEvaluate(), kRussian ? c.russian : c.english) << c.what;
    }
}

// ---- Node rules ---------------------------------------------------------------------------

struct NodeCase {
    const char* what;
    std::string position;
    int depth;
    bool previousCaptured;
    int expected;  // White-relative; kEval: the static evaluation
};
constexpr int kEval = 123456;
constexpr int kPly = 3;

int CallNode(const std::string& position, int depth, bool previousCaptured, int ply = kPly) {
    EXPECT_TRUE(PositionFromText(position.c_str()));
    ResetMoveList();
    CaptureMarker[ply - 1] = previousCaptured ? &Board[5] : nullptr;
    const int v = SideToMove ? GiveawayAlphaBetaWhite(depth, ply, -kWinScore, kWinScore, true, true)
                             : GiveawayAlphaBetaBlack(depth, ply, -kWinScore, kWinScore, true, true);
    EXPECT_EQ(MoveStackFree, MoveStack) << "the node leaves the move stack as it found it";
    return v;
}

TEST_F(GiveawayTest, BUILD_SUITE(NodeRules)) {
    // A white man on a1 behind black men on b2 and c3 cannot move; the same
    // turned round for Black.
    const std::string whiteStuck = PositionOf({"a1"}, {}, {"b2", "c3"}, {}, 'w');
    const std::string blackStuck = PositionOf({"g7", "f6"}, {}, {"h8"}, {}, 'b');
    // White's one move a3-b4 leaves Black, who has no piece, without a move.
    const std::string quietThenStuck = PositionOf({"a3"}, {}, {}, {}, 'w');
    // White must take d4, Black's last piece, and so lets Black win.
    const std::string captureThenStuck = PositionOf({"c3"}, {}, {"d4"}, {}, 'w');
    const NodeCase cases[] = {
        {"White without a move at depth 1 has won", whiteStuck, 1, false, kWinScore - kPly},
        {"Black without a move at depth 1 has won", blackStuck, 1, false, kPly - kWinScore},
        {"quiescence: no move is looked for, the evaluation stands", whiteStuck, 0, false, kEval},
        {"quiescence, Black", blackStuck, 0, false, kEval},
        {"right after a capture the quiet moves are searched at depth 0", whiteStuck, 0, true, kWinScore - kPly},
        {"after a capture, Black", blackStuck, 0, true, kPly - kWinScore},
        {"two quiet moves in a row cost a ply: depth 1 is not enough", quietThenStuck, 1, false, kEval},
        {"two quiet moves in a row cost a ply: depth 2 sees the end", quietThenStuck, 2, false,
         (kPly + 1) - kWinScore},
        {"a quiet move answering a capture keeps the depth", quietThenStuck, 1, true, (kPly + 1) - kWinScore},
        {"... and at depth 0 the reply is quiescence", quietThenStuck, 0, true, kEval},
        {"captures are searched in quiescence and cost no depth", captureThenStuck, 0, false,
         (kPly + 1) - kWinScore},
    };
    for (const NodeCase& c : cases) {
        int expected = c.expected;
        if (expected == kEval) {
            ASSERT_TRUE(PositionFromText(c.position.c_str()));
            expected = GiveawayEvaluate();
            // In quietThenStuck the evaluation is that of the position after
            // White's move, searched by Black's quiescence.
            if (c.position == quietThenStuck) {
                ASSERT_TRUE(PositionFromText(PositionOf({"b4"}, {}, {}, {}, 'b').c_str()));
                expected = GiveawayEvaluate();
            }
        }
        const double nodesBefore = Nodes;
        EXPECT_EQ(CallNode(c.position, c.depth, c.previousCaptured), expected) << c.what;
        if (c.depth == 0 && !c.previousCaptured && c.position != captureThenStuck) {
            EXPECT_EQ(Nodes, nodesBefore) << c.what << ": quiescence makes no quiet move";
        }
    }
}

// ---- The lone-piece shortcut of the Russian give-away build ----------------------------------

TEST_F(GiveawayTest, BUILD_SUITE(StepCanBeTaken)) {
    struct Case {
        const char* what;
        std::string position;  // a white man on c3 steps to b4 (-5, other -4)
        bool expected;
    };
    const Case cases[] = {
        {"a black man on a5 jumps back onto c3", PositionOf({"c3"}, {}, {"a5"}, {}, 'w'), true},
        {"a black man on c5 jumps to a3", PositionOf({"c3"}, {}, {"c5"}, {}, 'w'), true},
        {"a black man on a3 jumps to c5", PositionOf({"c3"}, {}, {"a3"}, {}, 'w'), true},
        {"c5 with a3 taken", PositionOf({"c3", "a3"}, {}, {"c5"}, {}, 'w'), false},
        {"a3 with c5 taken", PositionOf({"c3", "c5"}, {}, {"a3"}, {}, 'w'), false},
        {"b4 not empty", PositionOf({"c3"}, {}, {"b4", "a5"}, {}, 'w'), false},
        {"nobody near", PositionOf({"c3"}, {}, {"h8"}, {}, 'w'), false},
        {"a white piece on a5 takes nothing", PositionOf({"c3", "a5"}, {}, {}, {}, 'w'), false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(PositionFromText(c.position.c_str()));
        EXPECT_EQ(WhiteStepCanBeTaken(28, StepUpLeft, StepUpRight), c.expected) << c.what;
    }
    // The edge: a man on a3 has no step towards -5.
    ASSERT_TRUE(PositionFromText(PositionOf({"a3"}, {}, {"b6"}, {}, 'w').c_str()));
    EXPECT_FALSE(WhiteStepCanBeTaken(27, StepUpLeft, StepUpRight));
    EXPECT_FALSE(WhiteLonePieceCanBeTaken()) << "b6 cannot reach b4";
    // Black, turned round: a black man on f6 steps to g5, a white man on h4
    // jumps back onto f6.
    ASSERT_TRUE(PositionFromText(PositionOf({"h4"}, {}, {"f6"}, {}, 'b').c_str()));
    EXPECT_TRUE(BlackStepCanBeTaken(16, StepDownRight, StepDownLeft));
    EXPECT_FALSE(BlackStepCanBeTaken(16, StepDownLeft, StepDownRight));
    EXPECT_TRUE(BlackLonePieceCanBeTaken());
}

// The shortcut gives the win that the node's own rule gives two plies on; the
// English give-away build has no shortcut.
TEST_F(GiveawayTest, BUILD_SUITE(LonePieceShortcut)) {
    garef::Solver solver(kRules);
    // White's lone man c3 may step to b4, where a5 must take it; Black's lone
    // man f6 may step to g5, where h4 must take it.
    for (const std::string& position :
         {PositionOf({"c3"}, {}, {"a5", "h8"}, {}, 'w'), PositionOf({"h4", "a1"}, {}, {"f6"}, {}, 'b')}) {
        ASSERT_TRUE(solver.Win(position, 2)) << position << ": the reference rules agree that it is a win";
        const bool white = position[32] == 'w';
        const int v = CallNode(position, 0, false);
        ASSERT_TRUE(PositionFromText(position.c_str()));
        const int mover = white ? v : -v;
        if (kRussian)
            EXPECT_EQ(mover, kWinScore - (kPly + 2)) << position;
        else
            EXPECT_EQ(v, GiveawayEvaluate()) << position;
    }
    // A lone piece that cannot be taken after its step: the evaluation.
    const std::string safe = PositionOf({"c3"}, {}, {"h8"}, {}, 'w');
    ASSERT_TRUE(PositionFromText(safe.c_str()));
    const int e = GiveawayEvaluate();
    EXPECT_EQ(CallNode(safe, 0, false), e);
    // Not in quiescence: the node searches on instead.
    const std::string taken = PositionOf({"c3"}, {}, {"a5", "h8"}, {}, 'w');
    const int v = CallNode(taken, 4, false);
    EXPECT_GE(v, kDecisiveScore) << "the search itself finds the give-away";
}

// Wherever the shortcut answers, the side to move can indeed give its last
// piece away: checked on random positions against the reference rules.
TEST_F(GiveawayTest, BUILD_SUITE(LonePieceShortcutIsSound)) {
    if (!kRussian) GTEST_SKIP() << "only the Russian give-away build has the shortcut";
    garef::Solver solver(kRules);
    std::mt19937 rng(12);
    int answered = 0;
    for (int i = 0; i < 3000; ++i) {
        const bool white = i % 2 == 0;
        std::string position = rref::ScatteredPosition(rng, white ? 1 : 1 + i % 3, white ? 1 + i % 3 : 1, 30);
        position[32] = white ? 'w' : 'b';
        const auto& moves = solver.MovesOf(position);
        if (moves.empty() || moves[0].capture) continue;  // the shortcut is asked only without a capture
        ASSERT_TRUE(PositionFromText(position.c_str()));
        if (!(white ? WhiteLonePieceCanBeTaken() : BlackLonePieceCanBeTaken())) continue;
        ++answered;
        EXPECT_TRUE(solver.Win(position, 2)) << position;
    }
    EXPECT_GT(answered, 50);
}

// ---- The database -------------------------------------------------------------------------

// A database that answers as a table of another rule set would: a side
// without pieces has lost. The engine never asks about such a position, and
// takes the database's other answers.
TEST_F(GiveawayTest, BUILD_SUITE(DatabaseIsNotAskedWhereASideHasNoPiece)) {
    fakedb::FakeTabelink fake;
    fakedb::Init(fake);
    fake.answer = [](const std::array<uint8_t, 32>& b) {
        int own = 0, other = 0;
        for (uint8_t v : b) {
            own += v == 1 || v == 9;
            other += v == 2 || v == 10;
        }
        if (own == 0) return static_cast<int>(ResultLoss);
        if (other == 0) return static_cast<int>(ResultWin);
        return static_cast<int>(ResultUnknown);
    };
    Database = &fake.object;
    DbMaxPieces = 6;
    auto noSidesEmpty = [&] {
        for (const auto& b : fake.boards) {
            int own = 0, other = 0;
            for (uint8_t v : b) {
                own += v == 1 || v == 9;
                other += v == 2 || v == 10;
            }
            if (own == 0 || other == 0) return false;
        }
        return true;
    };

    // White must take Black's last piece, and Black, without pieces, wins.
    const std::string position = PositionOf({"c3"}, {}, {"d4"}, {}, 'w');
    EXPECT_EQ(CallNode(position, 2, false, 1), 2 - kWinScore);
    EXPECT_TRUE(noSidesEmpty());
    ASSERT_TRUE(PositionFromText(PositionOf({"c3"}, {}, {}, {}, 'b').c_str()));
    EXPECT_EQ(ProbeEgdbBlack(), ResultUnknown);
    EXPECT_EQ(ProbeEgdbWhite(), ResultUnknown);

    // The root: the same position searched, also with its probe.
    Analysing = true;
    const SearchResult r = SearchPosition(position, 3);
    EXPECT_EQ(r.move, "c3:d4:e5");
    EXPECT_EQ(r.score, 1 - kWinScore) << "White's capture lets Black win at ply 1";
    EXPECT_TRUE(noSidesEmpty());

    // With pieces on both sides the database's answer counts: a win for the
    // side to move is 5000 - ply.
    fake.boards.clear();
    fake.answer = [](const std::array<uint8_t, 32>&) { return static_cast<int>(ResultWin); };
    EXPECT_EQ(CallNode(PositionOf({"c3"}, {}, {"h8"}, {}, 'b'), 2, false, 2), 2 - kDatabaseWinScore);
    EXPECT_EQ(fake.boards.size(), 1u);
    Database = nullptr;
    DbMaxPieces = 0;
}

// ---- The root -------------------------------------------------------------------------------

TEST_F(GiveawayTest, BUILD_SUITE(RootDepthStepsByOne)) {
    Analysing = true;
    const SearchResult r = SearchPosition(INITIAL_POSITION_STRING, 5);
    EXPECT_EQ(r.depth, 5);
    std::set<int> depths;
    for (const Report& report : gReports.Take()) depths.insert(report.depth);
    EXPECT_EQ(depths, (std::set<int>{1, 2, 3, 4, 5}));
}

TEST_F(GiveawayTest, BUILD_SUITE(TimeBudget)) {
    RemainingTime = 6000;
    TimeIncrement = 0;
    InitTimeBudget();
    if (kRussian) {
        // b = (6000 - 1000) / 10 = 500, x = 2000.
        EXPECT_EQ(SoftLimit, 500u);
        EXPECT_EQ(NormalLimit, 2000u);
    } else {
        // b = (6000 - 1000) / 25 = 200, x = 2000.
        EXPECT_EQ(SoftLimit, 200u);
        EXPECT_EQ(NormalLimit, 800u);
    }
    EXPECT_EQ(ExtendedLimit, 2000u);
}

// The root's capture marks ply 0: White's only move takes Black's last piece,
// and the reply node, at depth 0, knows that it answers a capture.
TEST_F(GiveawayTest, BUILD_SUITE(RootMarksItsCapture)) {
    Analysing = true;
    const SearchResult r = SearchPosition(PositionOf({"c3"}, {}, {"d4"}, {}, 'w'), 1);
    EXPECT_EQ(r.move, "c3:d4:e5");
    EXPECT_EQ(r.score, 1 - kWinScore);
}

// ---- Forced wins against the brute-force solver --------------------------------------------

// Positions of two to four pieces: every decisive score the engine finds is
// a real win or loss at that distance, its move keeps the win, and every win
// the solver finds within five plies the engine finds too.
TEST_F(GiveawayTest, BUILD_SUITE(ForcedWinsAgreeWithTheSolver)) {
    garef::Solver solver(kRules);
    std::mt19937 rng(kRussian ? 2024 : 1999);
    int wins = 0, losses = 0;
    Analysing = true;
    for (int i = 0; i < 120; ++i) {
        const std::string position = rref::ScatteredPosition(rng, 1 + i % 2, 1 + (i / 2) % 2, i % 5 == 0 ? 50 : 20);
        if (solver.MovesOf(position).empty()) continue;
        const SearchResult r = SearchPosition(position, 12);
        ASSERT_FALSE(r.move.empty()) << position;
        const std::string after = garef::After(kRules, position, r.move);
        ASSERT_FALSE(after.empty()) << "illegal move " << r.move << " in " << position;

        if (r.score >= kDecisiveScore) {
            const int p = kWinScore - r.score;
            EXPECT_EQ(p % 2, 0) << position;
            if (p <= 13) {
                EXPECT_TRUE(solver.Win(position, p)) << position << " claimed a win in " << p;
                EXPECT_TRUE(solver.Loss(after, p - 1)) << position << ": " << r.move << " keeps it";
                ++wins;
            }
        } else if (r.score <= -kDecisiveScore) {
            const int p = kWinScore + r.score;
            EXPECT_EQ(p % 2, 1) << position;
            if (p <= 13) {
                EXPECT_TRUE(solver.Loss(position, p)) << position << " claimed a loss in " << p;
                ++losses;
            }
        }
        const int d = solver.WinDistance(position, 5);
        if (d >= 0) {
            EXPECT_GE(r.score, kDecisiveScore) << position << " is won in " << d;
        }
        if (solver.Loss(position, 4)) {
            EXPECT_LE(r.score, -kDecisiveScore) << position << " is lost within 4";
        }
    }
    EXPECT_GT(wins, 10);
    EXPECT_GT(losses, 5);
}

// ---- Games against random moves -----------------------------------------------------------

// The engine plays whole games against random legal moves. Every move of
// either side is checked with the reference rules, and the engine's board
// stays equal to the reference position.
TEST_F(GiveawayTest, BUILD_SUITE(GamesAgainstRandomMovesStayLegal)) {
    std::mt19937 rng(kRussian ? 77 : 78);
    plat::MessageBoxRecorder boxes;
    for (int game = 0; game < 6; ++game) {
        std::string position = INITIAL_POSITION_STRING;
        ASSERT_TRUE(PositionFromText(position.c_str()));
        const bool engineWhite = game % 2 == 0;
        int ply = 0;
        for (; ply < 300; ++ply) {
            const std::vector<garef::Move> moves = garef::Moves(kRules, position);
            const bool engineToMove = (position[32] == 'w') == engineWhite;
            std::string text;
            if (engineToMove) {
                MaxDepthIndex = 4;
                ResetMoveList();
                MoveRecord* m = SearchRoot();
                if (moves.empty()) {
                    EXPECT_EQ(m, nullptr) << position;
                    break;
                }
                ASSERT_NE(m, nullptr) << position;
                text = EngineText(m);
                ResetMoveList();
            } else {
                if (moves.empty()) break;
                text = moves[rng() % moves.size()].text;
            }
            const std::string after = garef::After(kRules, position, text);
            ASSERT_FALSE(after.empty()) << "illegal move " << text << " in " << position;
            ASSERT_TRUE(ApplyMoveText(text.c_str())) << text << " in " << position;
            position = after;
            ASSERT_EQ(vxtest::CurrentPositionText(), position) << "after " << text;
            ASSERT_TRUE(vxtest::BoardConsistent());
        }
        EXPECT_LT(ply, 300) << "a give-away game ends";
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

// ---- The board-array interface on the engine's own tables -------------------------------------

// "set hashsize" resizes the table but keeps the key set (the book and the
// learning file rely on it) and the learned entries.
TEST_F(GiveawayTest, BUILD_SUITE(SetHashsizeKeepsKeysAndLearnedEntries)) {
    SetInitialPosition();
    const uint64_t key = PositionKey;
    EXPECT_EQ(key, vxtest::ReferenceKeys().KeyOf(INITIAL_POSITION_STRING));
    HashEntry learned{};
    learned.keyLow = 0x12345678;
    learned.keyHigh = 0x9abcdef0;
    learned.depth = 20;
    learned.flags = HashExact | HashLocked;
    const int oldCount = LearnedCount;
    LearnedTable[0] = learned;
    LearnedCount = 1;

    char reply[kBoardArrayTextSize] = "untouched";
    EXPECT_EQ(enginecommand("set hashsize 2", reply), 1);
    EXPECT_STREQ(reply, "untouched");
    EXPECT_EQ(enginecommand("get hashsize", reply), 1);
    EXPECT_STREQ(reply, "2");
    const HashEntry& slot = HashSlot(EntryKey(learned));
    EXPECT_EQ(EntryKey(slot), EntryKey(learned));
    EXPECT_EQ(slot.flags, learned.flags);
    SetInitialPosition();
    EXPECT_EQ(PositionKey, key);

    LearnedCount = oldCount;
    EXPECT_EQ(enginecommand("set hashsize 1", reply), 1);
}

}  // namespace
