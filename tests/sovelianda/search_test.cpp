// The search: its single-move, no-move and stop rules, small forced wins
// checked against a brute-force solver on the reference rules, and its use
// of the database (through the shared fake database object).
#include "database.h"
#include "fake_tabelink.h"
#include "search.h"
#include "test_support.h"
#include "trans_table.h"

namespace {

using namespace sovtest;

// True when the side to move can leave the opponent without a move within
// `plies` plies of its own choosing against any defence (reference rules).
bool Wins(const rref::Position& p, int plies) {
    if (plies < 1) return false;
    for (const rref::Move& m : rref::Generator(p).LegalMoves()) {
        const rref::Position q = rref::Apply(p, m);
        const std::vector<rref::Move> replies = rref::Generator(q).LegalMoves();
        if (replies.empty()) return true;
        if (plies < 3) continue;
        bool all = true;
        for (const rref::Move& r : replies)
            if (!Wins(rref::Apply(q, r), plies - 2)) {
                all = false;
                break;
            }
        if (all) return true;
    }
    return false;
}

bool IsMoveOf(const std::string& position, const sov::CountedMove& m) {
    const rref::Move r = ToReference(m);
    for (const rref::Move& legal : rref::Generator(rref::FromText(position)).LegalMoves())
        if (legal.from == r.from && legal.to == r.to && legal.taken == r.taken) return true;
    return false;
}

// A clock that runs a second on at every reading: the limit is passed at
// the first reading, whichever iteration runs.
long gFakeClockMs = 0;
long FastClock() { return gFakeClockMs += 1000; }

class SoveliandaSearch : public ::testing::Test {
protected:
    void SetUp() override {
        sov::InitTables();
        sov::HashSizeMB = 2;
        sov::AllocateHashTable();
        stop_ = 0;
        sov::SetStopFlag(&stop_);
        sov::SoveliandaDb = nullptr;
        sov::DbPieceLimit = 0;
        sov::NoCapturesMode = false;
        fakedb::Init(fake_);
    }
    void TearDown() override {
        sov::SoveliandaDb = nullptr;
        sov::DbPieceLimit = 0;
        sov::NoCapturesMode = false;
        sov::FreeHashTable();
    }
    int Search(const std::string& position, double limitMs) {
        LoadPosition(position);
        char info[sov::kReportTextSize];
        const int v = sov::IterativeDeepening(limitMs, info, sizeof info);
        info_ = info;
        return v;
    }
    std::atomic<int> stop_{0};
    fakedb::FakeTabelink fake_;
    std::string info_;
};

TEST_F(SoveliandaSearch, OneLegalMoveStopsAfterDepthTwoWithScoreZero) {
    const std::string p = Pos({"wc3", "bd4", "bh8", "bb8"}, 'w');
    const Snapshot before = (LoadPosition(p), TakeSnapshot());
    EXPECT_EQ(Search(p, 10000), 0);
    EXPECT_EQ(sov::LastSearchDepth, 2);
    EXPECT_EQ(HostText(sov::BestMove), "c3:d4:e5");
    EXPECT_TRUE(TakeSnapshot() == before) << "the search leaves the position as it was";
    EXPECT_EQ(info_.rfind("Done... [depth: 2] [move: c3xe5]", 0), 0u) << info_;
}

// The time rule comes before the single-move rule: when 0.7 of the limit
// has passed after depth 2, the search ends with that depth's score, which
// the single-move rule would have set to 0.
TEST_F(SoveliandaSearch, TimeIsCheckedBeforeTheSingleMoveRule) {
    const std::string p = Pos({"wc3", "bd4", "bh8", "bb8"}, 'w');
    const int searched = Search(p, 1e9);  // the single-move rule: 0
    EXPECT_EQ(searched, 0);
    sov::SetClockForTests([] { return gFakeClockMs += 1000; });
    const int timed = Search(p, 1000);
    sov::SetClockForTests(nullptr);
    EXPECT_EQ(sov::LastSearchDepth, 2);
    EXPECT_EQ(HostText(sov::BestMove), "c3:d4:e5");
    EXPECT_LT(timed, 0) << "one man against two after the capture";
}

TEST_F(SoveliandaSearch, NoMoveScoresMinusInfinityAndHasNoBestMove) {
    Search(kStart, 50);  // leaves a best move of another position
    ASSERT_TRUE(sov::BestMoveValid);
    for (const std::string& p : {Pos({"bc3"}, 'w'), Pos({"wh2", "bg3", "bf4"}, 'w')}) {
        EXPECT_EQ(Search(p, 1000), -32767) << p;
        EXPECT_FALSE(sov::BestMoveValid) << p;
    }
}

// A stop already set when the search starts, or set by an outside host's
// flag, still leaves a move of this position (never one kept from an earlier
// search of another position).
TEST_F(SoveliandaSearch, StopAtEntryLeavesAMoveOfThisPosition) {
    const std::string other = Pos({"Wa1", "bc3", "bf4"}, 'w');
    std::mt19937 rng(8104);
    for (int k = 0; k < 20; ++k) {
        Search(other, 20);
        stop_ = 1;
        const std::string p = k == 0 ? std::string(kStart) : KingRichPosition(rng);
        EXPECT_EQ(Search(p, 1000), 0);
        stop_ = 0;
        LoadPosition(p);
        if (rref::Generator(rref::FromText(p)).LegalMoves().empty()) {
            EXPECT_FALSE(sov::BestMoveValid);
            continue;
        }
        ASSERT_TRUE(sov::BestMoveValid) << p;
        EXPECT_TRUE(IsMoveOf(p, sov::BestMove)) << p << " " << HostText(sov::BestMove);
    }
    int outside = 1;
    sov::SetStopFlag(&outside);
    Search(other, 20);
    EXPECT_TRUE(IsMoveOf(other, sov::BestMove));
    EXPECT_EQ(outside, 1) << "the outside flag is only read";
}

// 12 against 12 with 14 kings: captures are always played out, so the first
// iteration alone is a large search. It is broken off at the first reading
// of the clock (every 1024 nodes), and the position's first generated move
// is played.
TEST_F(SoveliandaSearch, TheLimitHoldsFromTheFirstIteration) {
    const std::string kings = "BBBWWWBWB.w.B.W.WbBWBwWbbb.W..W.w";
    sov::SetClockForTests(FastClock);
    Search(kings, 1);
    sov::SetClockForTests(nullptr);
    EXPECT_EQ(sov::LastSearchDepth, 0);
    EXPECT_LE(sov::SearchNodes, 2048u);
    ASSERT_TRUE(sov::BestMoveValid);
    LoadPosition(kings);
    sov::MoveList moves;
    int captures = 0;
    ASSERT_GT(sov::GenerateMoves(moves, captures), 0);
    EXPECT_EQ(HostText(sov::BestMove), HostText(moves[0]));
    EXPECT_TRUE(IsMoveOf(kings, sov::BestMove)) << HostText(sov::BestMove);
    EXPECT_EQ(info_.rfind("Done... [depth: 0]", 0), 0u) << info_;
}

// Small forced wins, found by a brute-force solver on the reference rules:
// the engine reports a decided score and its move keeps the win.
TEST_F(SoveliandaSearch, FindsSmallForcedWins) {
    std::mt19937 rng(4104);
    int found = 0;
    for (int attempt = 0; attempt < 20000 && found < 15; ++attempt) {
        std::string s(32, '.');
        auto place = [&](char piece, int count) {
            for (int placed = 0; placed < count;) {
                const int k = static_cast<int>(rng() % 32);
                if (s[k] != '.' || (piece == 'w' && k < 4) || (piece == 'b' && k >= 28)) continue;
                s[k] = piece;
                ++placed;
            }
        };
        place('W', 1 + static_cast<int>(rng() % 2));
        place('w', static_cast<int>(rng() % 3));
        place('b', 1 + static_cast<int>(rng() % 3));
        place('B', static_cast<int>(rng() % 2));
        s += 'w';
        const rref::Position p = rref::FromText(s);
        if (Wins(p, 1) || !Wins(p, 5)) continue;
        ++found;
        SCOPED_TRACE(s);
        const int v = Search(s, 5000);
        // A single legal move is played at once with the score 0.
        if (rref::Generator(p).LegalMoves().size() > 1) {
            EXPECT_GT(v, sov::kDecided);
        }
        ASSERT_TRUE(sov::BestMoveValid);
        ASSERT_TRUE(IsMoveOf(s, sov::BestMove));
        const rref::Position q = rref::Apply(p, ToReference(sov::BestMove));
        bool keeps = true;
        for (const rref::Move& r : rref::Generator(q).LegalMoves()) keeps = keeps && Wins(rref::Apply(q, r), 7);
        EXPECT_TRUE(keeps) << HostText(sov::BestMove);
    }
    EXPECT_EQ(found, 15);
}

// The search's reports arrive through the host's numeric callback.
std::vector<std::pair<int, std::string>> gReports;
void EI_CALL Collect(int score, int depth, int, const char* move, const char* current) {
    gReports.push_back({depth, std::string(move) + "|" + current + "|" + std::to_string(score)});
}

TEST_F(SoveliandaSearch, ReportsEachCompletedDepth) {
    gReports.clear();
    sov::SearchReport = Collect;
    Search(kStart, 300);
    sov::SearchReport = nullptr;
    ASSERT_FALSE(gReports.empty());
    for (size_t k = 0; k < gReports.size(); ++k) {
        EXPECT_EQ(gReports[k].first, static_cast<int>(k) + 2);
        EXPECT_NE(gReports[k].second.find("|Sovelianda|"), std::string::npos) << gReports[k].second;
    }
    EXPECT_EQ(info_.rfind("Done... [depth: ", 0), 0u) << info_;
}

// The database answers: the root's board is sent turned for Black; a win,
// a loss or a draw ends a node unless it repeats the root's answer right
// after a quiet king move; other answers and positions above the limit are
// searched on.
TEST_F(SoveliandaSearch, DatabaseProbes) {
    sov::BindDatabase(&fake_.object);
    ASSERT_EQ(fake_.loads, std::vector<std::string>{"russian"});
    EXPECT_EQ(sov::DbPieceLimit, 6);
    for (const std::string& p : {Pos({"Wc1", "bd6", "wg3", "Bh8"}, 'b'), Pos({"Wc1", "bd6", "wg3", "Bh8"}, 'w')}) {
        fake_.boards.clear();
        Search(p, 30);
        ASSERT_FALSE(fake_.boards.empty());
        EXPECT_EQ(fake_.boards[0], fakedb::ProbeBoardOf(p)) << p;
    }

    // One node at ply 1, depth 0, no capture pending: White to move, -20 by
    // material (the database is bound, so no drawn-ending rule).
    const std::string node = Pos({"Wc1", "bd6", "wg3", "Bh8"}, 'w');
    const struct {
        int answer, root, quietKing, limit, expected;
    } cases[] = {
        {10000, 0, 0, 6, 32699},     {10000, 10000, 0, 6, 32699}, {10000, 10000, 1, 6, -20},
        {10000, 0, 1, 6, 32699},     {-10000, -10000, 1, 6, -20}, {-10000, 0, 0, 6, -32699},
        {0, 10000, 0, 6, 0},         {32000, 0, 0, 6, -20},       {12345, 0, 0, 6, -20},
        {10000, 0, 0, 3, -20},
    };
    for (const auto& c : cases) {
        LoadPosition(node);
        sov::SearchPly = 1;
        sov::QuietKingMoveFlags[0] = static_cast<uint8_t>(c.quietKing);
        sov::RootDbResult[sov::ColourIndex] = c.root;
        sov::DbPieceLimit = c.limit;
        const int answer = c.answer;
        fake_.answer = [answer](const std::array<uint8_t, 32>&) { return answer; };
        EXPECT_EQ(sov::AlphaBeta(sov::PositionKey(), 0, -32767, 32767, 0), c.expected)
            << c.answer << " root " << c.root << " quiet king " << c.quietKing << " limit " << c.limit;
    }
    sov::SearchPly = 0;
    fake_.answer = nullptr;

    // Above the limit nothing is probed but the root (whose answer, 32000
    // from a real database, only sets the reference result); no board sent
    // has a man on its own crowning row.
    sov::DbPieceLimit = 3;
    fake_.boards.clear();
    Search(Pos({"Wc1", "bd6", "wg3", "Bh8", "bb8"}, 'w'), 100);
    ASSERT_GT(fake_.boards.size(), 1u);
    for (size_t i = 1; i < fake_.boards.size(); ++i) {
        const auto& b = fake_.boards[i];
        int pieces = 0;
        for (int k = 0; k < 32; ++k) {
            pieces += b[k] != 4;
            EXPECT_FALSE(b[k] == 1 && k < 4);
            EXPECT_FALSE(b[k] == 2 && k >= 28);
        }
        EXPECT_LE(pieces, 3);
    }
}

TEST_F(SoveliandaSearch, NoCapturesDatabaseIsProbedOnlyWithoutCaptures) {
    fake_.baseName = "tables nocaptures";
    sov::BindDatabase(&fake_.object);
    EXPECT_TRUE(sov::NoCapturesMode);
    fake_.answer = [](const std::array<uint8_t, 32>&) { return 10000; };
    // White to move at ply 1 with a capture pending: no probe of this node.
    const std::string p = Pos({"Wc1", "bd2", "wg3", "Bh8"}, 'w');
    LoadPosition(p);
    sov::SearchPly = 1;
    sov::QuietKingMoveFlags[0] = 0;
    sov::RootDbResult[0] = sov::RootDbResult[1] = 0;
    fake_.boards.clear();
    sov::AlphaBeta(sov::PositionKey(), 0, -32767, 32767, 0);
    sov::SearchPly = 0;
    for (const auto& b : fake_.boards) EXPECT_NE(b, fakedb::ProbeBoardOf(p));
    // The mode stays once seen, and a null object keeps the limit.
    sov::BindDatabase(nullptr);
    EXPECT_TRUE(sov::NoCapturesMode);
    EXPECT_EQ(sov::DbPieceLimit, 6);
    EXPECT_EQ(sov::SoveliandaDb, nullptr);
    fake_.answer = nullptr;
}

}  // namespace
