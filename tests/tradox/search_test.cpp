// The search: the stop endings, the single-move path, the end of deepening
// on a win, the info lines, the state left after a search, the database
// rules, and tactical shots checked against the reference's own minimax.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <regex>

#include "database.h"
#include "evaluate.h"
#include "fake_tabelink.h"
#include "platform.h"
#include "search.h"
#include "table.h"
#include "tradox_test_support.h"

using namespace tradox;
using namespace tradoxtest;

namespace {

const std::string kInitial = "bbbbbbbbbbbb........wwwwwwwwwwwww";

struct ReportRecord {
    int score, depth;
    std::string best, current;
    bool hasCurrent;
};
std::vector<ReportRecord> gReports;

void EI_CALL RecordReport(int score, int depth, int, const char* best, const char* current) {
    gReports.push_back({score, depth, best ? best : "", current ? current : "", current != nullptr});
}

std::string Pos(const std::map<std::string, char>& pieces, char side) {
    std::string s(32, '.');
    for (const auto& [square, piece] : pieces) s[StringIndexOfCell(CellOfSquareName(square.c_str()))] = piece;
    return s + side;
}

std::string TextOf(const Board& b, int side) {
    std::string s(32, '.');
    for (int i = 0; i < 32; ++i) {
        const int v = b.cell[CellOfStringIndex(i)];
        s[i] = v == 5 ? 'w' : v == 9 ? 'W' : v == 6 ? 'b' : v == 10 ? 'B' : '.';
    }
    return s + (side == kWhite ? 'w' : 'b');
}

// The positions the reference reaches in one legal move.
std::vector<std::string> ReferenceSuccessors(const std::string& text) {
    std::vector<std::string> out;
    const rref::Position p = rref::FromText(text);
    for (const rref::Move& m : rref::Generator(p).LegalMoves()) out.push_back(rref::ToText(rref::Apply(p, m)));
    return out;
}

class TradoxSearch : public ::testing::Test {
protected:
    void SetUp() override {
        BindDatabase(nullptr);
        ASSERT_TRUE(AllocateHashTable(8));
        gSearchStamp = 0;
        InitZobristKeysWithSeed(7);
        gReports.clear();
        gReportCallback = RecordReport;
        SetStopHook(0, 0);
    }
    void TearDown() override {
        gReportCallback = nullptr;
        SetStopHook(0, 0);
        FreeHashTable();
    }

    // Searches `text`; the board after the move goes to `after`.
    int Search(const std::string& text, double budget, std::string& after, std::string& info,
               const std::atomic<int>* stop = nullptr) {
        int side;
        Board b = BoardOf(text, side);
        char buffer[kInfoTextSize];
        StopSource source;
        source.atomicFlag = stop;
        const int score = IterativeDeepening(b, side, budget, buffer, sizeof buffer, source);
        info = buffer;
        after = TextOf(b, gRootMoves.empty() ? side : side ^ 3);
        return score;
    }
};

TEST_F(TradoxSearch, StopDuringDepthNinePlaysDepthSevensMoveAndReportsDepthSeven) {
    SetStopHook(9, 2000);  // a node count, not a time
    std::string after, info;
    const int score = Search(kInitial, 1e9, after, info);
    EXPECT_TRUE(LastSearchWasStopped());
    EXPECT_EQ(LastCompletedDepth(), 7);
    // The last report of depth 7 (after its last root search) names depth 7's
    // best move and score; the stop ending reports exactly those.
    const ReportRecord* depth7 = nullptr;
    for (const ReportRecord& r : gReports)
        if (r.depth == 7) depth7 = &r;
    ASSERT_NE(depth7, nullptr);
    ASSERT_FALSE(gReports.empty());
    const ReportRecord& last = gReports.back();
    EXPECT_EQ(last.depth, 7);
    EXPECT_EQ(last.score, depth7->score);
    EXPECT_EQ(last.best, depth7->best);
    EXPECT_FALSE(last.hasCurrent);
    EXPECT_EQ(score, depth7->score);
    // The move played is that move, and legal.
    char played[kFullMoveTextSize + 8];
    MoveToHostText(played, sizeof played, gRootBestMove);
    EXPECT_EQ(played, depth7->best);
    const std::vector<std::string> legal = ReferenceSuccessors(kInitial);
    EXPECT_NE(std::find(legal.begin(), legal.end(), after), legal.end()) << after;
    EXPECT_TRUE(std::regex_match(info, std::regex(R"(\[done\]\[depth 7\]\[move [ 0-9]{2}-[ 0-9]{2}\]\[time \d+\.\d\ds\]\[eval -?\d+\]\[nodes \d+\])")))
        << info;
}

// A stop that lands right after an iteration completed (here from the
// iteration's own closing report, before the search has looked at the stop)
// keeps that iteration's move; only an iteration broken off in its middle
// is thrown away.
std::atomic<int> gStopAfterReport{0};
int gStopDepth = 0;
void EI_CALL StopAtTheIterationsEnd(int score, int depth, int speed, const char* best, const char* current) {
    RecordReport(score, depth, speed, best, current);
    // Up to depth 12 the only report with a current move is the closing one.
    if (depth == gStopDepth && current) gStopAfterReport = 1;
}

TEST_F(TradoxSearch, AStopRightAfterTheFirstIterationKeepsItsMove) {
    // In the initial position depth 3 chooses another move than the first
    // generated one, which a broken-off search plays.
    gStopAfterReport = 0;
    gStopDepth = 3;
    gReportCallback = StopAtTheIterationsEnd;
    std::string after, info;
    Search(kInitial, 1e9, after, info, &gStopAfterReport);
    ASSERT_EQ(gStopAfterReport.load(), 1) << "no closing report of depth 3";
    EXPECT_TRUE(LastSearchWasStopped());
    EXPECT_EQ(LastCompletedDepth(), 3);
    const ReportRecord* closing = nullptr;
    for (const ReportRecord& r : gReports)
        if (r.depth == 3 && r.hasCurrent && !closing) closing = &r;
    ASSERT_NE(closing, nullptr);
    char played[kFullMoveTextSize + 8];
    MoveToHostText(played, sizeof played, gRootBestMove);
    EXPECT_EQ(played, closing->best);
    EXPECT_TRUE(std::regex_match(info, std::regex(R"(\[done\]\[depth 3\].*)"))) << info;
    const std::vector<std::string> legal = ReferenceSuccessors(kInitial);
    EXPECT_NE(std::find(legal.begin(), legal.end(), after), legal.end()) << after;
}

TEST_F(TradoxSearch, SingleLegalMoveIsPlayedWithoutSearch) {
    // White man c3 must take d4.
    const std::string text = Pos({{"c3", 'w'}, {"d4", 'b'}, {"h8", 'b'}}, 'w');
    std::string after, info;
    EXPECT_EQ(Search(text, 1e9, after, info), 0);
    EXPECT_EQ(gNodeCounter, 0u);
    char numeric[16];
    MoveToNumericText(numeric, sizeof numeric, gRootBestMove);
    EXPECT_EQ(info, std::string("[only move][depth 0][move ") + numeric + "][time 0.00s][eval 0][nodes 0]");
    ASSERT_EQ(gReports.size(), 1u);
    EXPECT_EQ(gReports[0].score, 0);
    EXPECT_EQ(gReports[0].depth, 0);
    EXPECT_EQ(gReports[0].best, "c3:d4:e5");
    EXPECT_FALSE(gReports[0].hasCurrent);
    EXPECT_EQ(after, ReferenceSuccessors(text).at(0));
    // A run of forced single moves never walks the per-ply stacks: the ply
    // counter is back at 0 after each.
    EXPECT_EQ(gSearchPly, 0);
    for (int i = 0; i < 300; ++i) {
        Search(text, 1e9, after, info);
        ASSERT_EQ(gSearchPly, 0);
    }
}

TEST_F(TradoxSearch, StopBeforeTheSearchPlaysAMoveOfThisPosition) {
    std::string after, info;
    // An earlier search leaves its best move behind.
    SetStopHook(7, 1);
    Search(kInitial, 1e9, after, info);
    SetStopHook(0, 0);
    const std::string other = Pos({{"a1", 'W'}, {"h2", 'w'}, {"b8", 'b'}, {"h8", 'B'}}, 'b');
    std::atomic<int> stop{1};
    Search(other, 1e9, after, info, &stop);
    const std::vector<std::string> legal = ReferenceSuccessors(other);
    EXPECT_NE(std::find(legal.begin(), legal.end(), after), legal.end()) << after;
}

// A clock that runs a second on at every reading: the hard limit (twice the
// budget) is passed at the first reading, whichever iteration runs.
double gFakeClockMs = 0;
double FastClock() { return gFakeClockMs += 1000; }

// 12 against 12 with 14 kings: the first iteration alone is a large search.
const std::string kKingsPosition = "BBBWWWBWB.w.B.W.WbBWBwWbbb.W..W.w";

TEST_F(TradoxSearch, TheHardLimitHoldsFromTheFirstIteration) {
    SetClockForTests(FastClock);
    std::string after, info;
    Search(kKingsPosition, 0, after, info);
    SetClockForTests(nullptr);
    // Broken off in the iteration of depth 3, at the first reading of the
    // clock (every 8192 nodes).
    EXPECT_TRUE(LastSearchWasStopped());
    EXPECT_EQ(LastCompletedDepth(), 0);
    EXPECT_LE(gNodeCounter, 2 * 8192u);
    // The position's first legal move is played.
    int side;
    Board b = BoardOf(kKingsPosition, side);
    BuildPieceLists(b);
    MoveList moves;
    GenerateMoves(b, moves, side);
    ASSERT_FALSE(moves.empty());
    char first[kFullMoveTextSize + 8], played[kFullMoveTextSize + 8];
    MoveToHostText(first, sizeof first, moves[0]);
    MoveToHostText(played, sizeof played, gRootBestMove);
    EXPECT_STREQ(played, first);
    const std::vector<std::string> legal = ReferenceSuccessors(kKingsPosition);
    EXPECT_NE(std::find(legal.begin(), legal.end(), after), legal.end()) << after;
    EXPECT_TRUE(std::regex_match(info, std::regex(R"(\[done\]\[depth 0\]\[move [ 0-9]{2}x[ 0-9]{2}\].*)"))) << info;
}

TEST_F(TradoxSearch, NoLegalMovePlaysNothing) {
    const std::string text = Pos({{"a1", 'w'}, {"b2", 'b'}, {"c3", 'b'}}, 'w');  // blocked
    std::string after, info;
    EXPECT_EQ(Search(text, 1e9, after, info), kNoMoveScore);
    EXPECT_EQ(after, text);
}

TEST_F(TradoxSearch, WonPositionEndsDeepening) {
    // The white king takes the last black piece with any of its landings.
    const std::string text = Pos({{"a1", 'W'}, {"h2", 'W'}, {"d4", 'b'}}, 'w');
    std::string after, info;
    const int score = Search(text, 1e9, after, info);
    EXPECT_EQ(score, 9999);
    EXPECT_FALSE(LastSearchWasStopped());
    EXPECT_EQ(LastCompletedDepth(), 7);  // the first depth beyond 5
    EXPECT_TRUE(std::regex_match(
        info, std::regex(R"(\[done\]\[depth 7\]\[move [ 0-9]{2}x[ 0-9]{2}\]\[time \d+\.\d\ds\]\[eval 9999\]\[nodes \d+\]\[pv ( [ 0-9]{2}[x-][ 0-9]{2})*\])")))
        << info;
}

TEST_F(TradoxSearch, ThinkingLinesAndNodeFormats) {
    // A short search prints "[thinking]" lines; the last line is "[done]".
    testing::internal::CaptureStdout();
    std::string after, info;
    SetStopHook(11, 1);
    Search(kInitial, 1e9, after, info);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\n[thinking][depth 5][move "), std::string::npos) << out;
    EXPECT_NE(out.find("\n[thinking][depth 9][move "), std::string::npos) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex(R"(\n\[thinking\]\[depth 9\]\[move [ 0-9]{2}-[ 0-9]{2}\]\[time \d+\.\d\ds\]\[eval -?\d+\]\[nodes (\d+|\d+\.\dM)\])")))
        << out;
    EXPECT_NE(out.find("\n[done][depth 9]"), std::string::npos);
}

TEST_F(TradoxSearch, InfoTextIsBoundedByItsBuffer) {
    int side;
    Board b = BoardOf(kInitial, side);
    char small[12];
    memset(small, 'x', sizeof small);
    SetStopHook(7, 1);
    IterativeDeepening(b, side, 1e9, small, 8, StopSource{});
    EXPECT_EQ(small[7], '\0');
    EXPECT_EQ(small[8], 'x');
}

TEST_F(TradoxSearch, NodeSearchLeavesBoardListsAndKeyAsFound) {
    std::mt19937 rng(5);
    for (int i = 0; i < 40; ++i) {
        const std::string text = i == 0 ? kInitial : RandomPosition(rng);
        int side;
        Board b = BoardOf(text, side);
        const Board before = b;
        BuildPieceLists(b);
        const PieceLists lists = gLists;
        int32_t counts[17];
        memcpy(counts, gPieceCounts, sizeof counts);
        gSearchPly = 0;
        gPositionKey = PositionKey(b, side);
        const uint64_t key = gPositionKey;
        PrepareNodeSearch(1e9, 6);
        AlphaBeta(b, 6, 0, -10000, 10000, side, 0, false, false);
        ASSERT_EQ(0, memcmp(b.cell, before.cell, sizeof b.cell)) << text;
        ASSERT_EQ(0, memcmp(&gLists, &lists, sizeof lists)) << text;
        ASSERT_EQ(0, memcmp(gPieceCounts, counts, sizeof counts)) << text;
        ASSERT_EQ(gPositionKey, key) << text;
        ASSERT_EQ(gSearchPly, 0);
    }
}

TEST_F(TradoxSearch, NodeSearchEdgeCases) {
    int side;
    PrepareNodeSearch(1e9, 5);
    // No legal move: ply - 10000.
    Board b = BoardOf(Pos({{"a1", 'w'}, {"b2", 'b'}, {"c3", 'b'}}, 'w'), side);
    BuildPieceLists(b);
    gPositionKey = PositionKey(b, side);
    gSearchPly = 3;
    EXPECT_EQ(AlphaBeta(b, 4, 0, -10000, 10000, side, 0, false, false), 3 - 10000);
    // At ply 60 the static evaluation whatever the depth.
    b = BoardOf(kInitial, side);
    BuildPieceLists(b);
    gSearchPly = 60;
    EXPECT_EQ(AlphaBeta(b, 9, 0, -10000, 10000, side, 0, false, false), Evaluate(b, side, -10000, 10000, true));
    // Taking the last piece scores 10000 - (ply + 1) without a search below.
    b = BoardOf(Pos({{"a1", 'W'}, {"h2", 'W'}, {"d4", 'b'}}, 'w'), side);
    BuildPieceLists(b);
    gPositionKey = PositionKey(b, side);
    gSearchPly = 2;
    EXPECT_EQ(AlphaBeta(b, 5, 0, -10000, 10000, side, 0, false, false), 10000 - 3);
    gSearchPly = 0;
}

TEST_F(TradoxSearch, FindsShotsTheReferenceConfirms) {
    // Positions where one first move wins clearly more material than every
    // other (the reference's own 5-ply minimax): the engine's depth-7
    // choice must be one of the best by the reference.
    std::mt19937 rng(2024);
    int found = 0;
    for (int attempt = 0; attempt < 4000 && found < 4; ++attempt) {
        std::string s(32, '.');
        int w = 0, bl = 0;
        for (int i = 4; i < 28; ++i) {
            const int r = rng() % 100;
            if (r < 12 && w < 6) s[i] = 'w', ++w;
            else if (r < 24 && bl < 6) s[i] = 'b', ++bl;
        }
        if (w < 3 || bl < 3) continue;
        s += 'w';
        const rref::Position p = rref::FromText(s);
        const std::vector<rref::Move> moves = rref::Generator(p).LegalMoves();
        if (moves.size() < 3 || !moves[0].taken.empty()) continue;  // quiet positions: a real shot
        std::vector<int> values;
        for (const rref::Move& m : moves) values.push_back(-rref::MaterialMinimax(rref::Apply(p, m), 4));
        std::vector<int> sorted = values;
        std::sort(sorted.rbegin(), sorted.rend());
        if (sorted[0] < rref::Material(p) + 2 || sorted[0] - sorted[1] < 2) continue;
        ++found;
        std::string after, info;
        SetStopHook(9, 1);
        Search(s, 1e9, after, info);
        int chosen = -1000;
        for (size_t i = 0; i < moves.size(); ++i)
            if (rref::ToText(rref::Apply(p, moves[i])) == after) chosen = values[i];
        EXPECT_EQ(chosen, sorted[0]) << s << " engine played to " << after;
    }
    EXPECT_GE(found, 3);
}

TEST_F(TradoxSearch, DatabaseProbesAndAnswers) {
    fakedb::FakeTabelink fake;
    fakedb::Init(fake);
    fake.maxPieces = 4;
    fake.baseName = "Russian tables";
    BindDatabase(&fake.object);
    ASSERT_EQ(fake.loads, std::vector<std::string>{"russian"});
    EXPECT_EQ(gDbPieceLimit, 4);

    // The probe board for either side to move, orientation and codes from
    // the position text alone.
    for (const std::string& text : {Pos({{"c3", 'w'}, {"a1", 'W'}, {"f6", 'b'}, {"h8", 'B'}}, 'w'),
                                    Pos({{"c3", 'w'}, {"a1", 'W'}, {"f6", 'b'}, {"h8", 'B'}}, 'b')}) {
        int side;
        Board b = BoardOf(text, side);
        fake.boards.clear();
        ProbeEndgameDb(b, side);
        ASSERT_EQ(fake.boards.size(), 1u);
        EXPECT_EQ(fake.boards[0], fakedb::ProbeBoardOf(text)) << text;
    }

    // A win below the root is worth 9000 - 100 x pieces.
    fake.answer = [](const std::array<uint8_t, 32>&) { return 10000; };
    int side;
    Board b = BoardOf(Pos({{"c3", 'w'}, {"a1", 'W'}, {"f6", 'b'}}, 'w'), side);
    BuildPieceLists(b);
    gPositionKey = PositionKey(b, side);
    PrepareNodeSearch(1e9, 3);
    gSearchPly = 1;
    EXPECT_EQ(AlphaBeta(b, 3, 0, -10000, 10000, side, 0, false, false), 9000 - 300);
    gSearchPly = 0;

    // An unknown answer: one box per search, and the search goes on.
    fake.answer = [](const std::array<uint8_t, 32>&) { return 123; };
    {
        plat::MessageBoxRecorder boxes;
        std::string after, info;
        Search(Pos({{"c3", 'w'}, {"a1", 'W'}, {"f6", 'b'}}, 'w'), 1e9, after, info);
        const auto shown = boxes.Boxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "unknown value from Tabelink");
        EXPECT_EQ(shown[0].caption, "Error");
        EXPECT_GT(fake.boards.size(), 10u);
    }
    BindDatabase(nullptr);
}

}  // namespace
