// The search and its table: mate arithmetic, sizing, stops, root ordering,
// single moves, and positions that differ only in the side to move.
#include <string.h>

#include <algorithm>
#include <atomic>
#include <random>

#include "evaluate.h"
#include "quintarr_test_support.h"
#include "search.h"

namespace {

using namespace qtest;

TEST(QuintarrTable, Sizing) {
    struct Case {
        int64_t mb;
        uint64_t entries;
    } cases[] = {{1, 65536},          {64, 4194304},     {100, 4194304}, {0, 65536},
                 {-7, 65536},         {511, 16777216},   {512, 16777216}, {100000, 16777216},
                 {int64_t{1} << 40, 16777216}};
    for (const Case& c : cases) EXPECT_EQ(TransTable::EntriesFor(c.mb), c.entries) << c.mb;
}

TEST(QuintarrTable, AllocationIsZeroedAndHalvesOnFailure) {
    TransTable table;
    ASSERT_TRUE(table.Allocate(1));
    EXPECT_EQ(table.Count(), 65536u);
    bool allZero = true;
    for (uint64_t k = 0; k < table.Count(); ++k) {
        const TransEntry& e = table.Slot(k);
        allZero = allZero && e.keyLow == 0 && e.keyHigh == 0 && e.depth == 0 && e.kind == 0;
    }
    EXPECT_TRUE(allZero);
    TransTable::failAbove = 100000;  // allocations above this many entries fail
    ASSERT_TRUE(table.Allocate(64));
    EXPECT_EQ(table.Count(), 65536u);
    TransTable::failAbove = 1;  // every allocation fails: no table
    EXPECT_FALSE(table.Allocate(64));
    EXPECT_FALSE(table.Present());
    TransTable::failAbove = 0;
    table.Free();
    table.Free();
    EXPECT_FALSE(table.Present());
}

TEST(QuintarrSearch, MateScoresByPly) {
    EXPECT_EQ(ScoreToTable(4597, 2), 4599);
    EXPECT_EQ(ScoreFromTable(4599, 4), 4595);
    EXPECT_EQ(ScoreToTable(-4597, 2), -4599);
    EXPECT_EQ(ScoreFromTable(-4599, 4), -4595);
    EXPECT_EQ(ScoreToTable(4537, 9), 4537);
    // A side without a move at ply 3 scores -4597: a white man on a1 behind
    // black men on b2 and c3.
    const Placed s = FromText(Text({"wa1", "bb2", "bc3"}, 'w'));
    TransTable table;
    ASSERT_TRUE(table.Allocate(1));
    std::atomic<bool> stop{false};
    Search search(table, stop);
    search.BeginSearch(kWhite);
    EXPECT_EQ(search.AlphaBeta(s.pos, kWhite, 2, -4600, 4600, 3), -4597);
}

struct Reports {
    static std::atomic<int> count;
    static void EI_CALL Callback(int, int, int, const char*, const char*) { ++count; }
};
std::atomic<int> Reports::count{0};

TEST(QuintarrSearch, OneLegalMoveIsPlayedWithoutSearchOrReport) {
    TransTable table;
    ASSERT_TRUE(table.Allocate(1));
    std::atomic<bool> stop{false};
    Search search(table, stop);
    search.SetCallback(&Reports::Callback);
    Reports::count = 0;
    SearchRequest request;
    const Placed s = FromText(Text({"wc3", "bd4", "bh8", "bf8"}, 'w'));  // c3 must take d4
    request.position = s.pos;
    request.side = s.side;
    const SearchResult r = search.Run(request);
    ASSERT_TRUE(r.found);
    EXPECT_TRUE(r.isCapture);
    EXPECT_EQ(r.move.path.to, BitIndex(Sq("e5")));
    EXPECT_EQ(Reports::count, 0);
    EXPECT_EQ(search.Nodes(), 0);
}

TEST(QuintarrSearch, NoLegalMoveGivesNoMove) {
    TransTable table;
    std::atomic<bool> stop{false};
    Search search(table, stop);  // and no table at all
    SearchRequest request;
    const Placed s = FromText(Text({"wa1", "bb2", "bc3"}, 'w'));
    request.position = s.pos;
    request.side = s.side;
    EXPECT_FALSE(search.Run(request).found);
}

TEST(QuintarrSearch, AStopBeforeTheFirstRootMoveFinishesPlaysTheFirstGeneratedMove) {
    TransTable table;
    ASSERT_TRUE(table.Allocate(1));
    std::atomic<bool> stop{true};
    Search search(table, stop);
    const Placed s = FromText("bbbbbbbbbbbb........wwwwwwwwwwwww");
    SearchRequest request;
    request.position = s.pos;
    request.side = s.side;
    request.analysing = true;  // no time limit: only the stop ends it
    const SearchResult r = search.Run(request);
    ASSERT_TRUE(r.found);
    MoveList list;
    GenerateLegalMoves(s.pos, s.side, list);
    EXPECT_TRUE(r.move.pos == list[0].pos);
    EXPECT_EQ(search.CompletedDepth(), 0);
}

TEST(QuintarrSearch, AnEqualScoreDoesNotReorderTheRoot) {
    // Men on d2 and f2 against a black man on h8: d2c3, f2e3, d2e3 and f2g3
    // all score the same, so the first generated stays in front.
    const Placed s = FromText(Text({"wd2", "wf2", "bh8"}, 'w'));
    MoveList list;
    ASSERT_EQ(GenerateLegalMoves(s.pos, s.side, list), 4);
    for (int depth = 1; depth <= 2; ++depth) {
        TransTable table;
        ASSERT_TRUE(table.Allocate(1));
        std::atomic<bool> stop{false};
        Search search(table, stop);
        search.SetMaxDepth(depth);
        SearchRequest request;
        request.position = s.pos;
        request.side = s.side;
        const SearchResult r = search.Run(request);
        EXPECT_EQ(search.CompletedDepth(), depth);
        EXPECT_TRUE(r.move.pos == list[0].pos) << "depth " << depth;
    }
    // A strictly better move does go to the front: c3 can take d4 only from
    // ... here the capture is forced, so use a free choice with a clear best:
    // the man on c7 crowns.
    const Placed c = FromText(Text({"wa3", "wc7", "bh6"}, 'w'));
    TransTable table;
    ASSERT_TRUE(table.Allocate(1));
    std::atomic<bool> stop{false};
    Search search(table, stop);
    search.SetMaxDepth(2);
    SearchRequest request;
    request.position = c.pos;
    request.side = c.side;
    const SearchResult r = search.Run(request);
    EXPECT_TRUE(r.move.pos.kings & r.move.pos.white);
}

// The same pieces with the other side to move never share a table entry: an
// entry written while White was to move must not steer a search of the
// position with Black to move, where Black has to capture.
TEST(QuintarrSearch, TheSideToMoveKeepsTableEntriesApart) {
    const std::string pieces = Text({"wc3", "we3", "wg3", "wa1", "bd4", "bb6", "bh6", "bf8"}, 'w').substr(0, 32);
    const Placed white = FromText(pieces + "w");
    const Placed black = FromText(pieces + "b");
    EXPECT_NE(white.pos.key, black.pos.key);
    MoveList list;
    bool capture = false;
    GenerateLegalMoves(black.pos, kBlack, list, &capture);
    ASSERT_TRUE(capture) << "Black must capture there";

    std::atomic<bool> stop{false};
    TransTable fresh;
    ASSERT_TRUE(fresh.Allocate(1));
    Search clean(fresh, stop);
    clean.BeginSearch(kBlack);
    const int expected = clean.AlphaBeta(black.pos, kBlack, 4, -4600, 4600, 0);

    TransTable shared;
    ASSERT_TRUE(shared.Allocate(1));
    Search search(shared, stop);
    search.BeginSearch(kWhite);
    search.AlphaBeta(white.pos, kWhite, 4, -4600, 4600, 0);
    // The white search left an entry for its own position.
    const TransEntry& e = shared.Slot(white.pos.key);
    EXPECT_EQ(e.keyLow, static_cast<uint32_t>(white.pos.key));
    search.BeginSearch(kBlack);
    EXPECT_EQ(search.AlphaBeta(black.pos, kBlack, 4, -4600, 4600, 0), expected);
}

TEST(QuintarrSearch, AStaleBestMoveIndexIsNotUsed) {
    // An entry for this position claiming a lower bound with best index 200
    // (far beyond its moves) is ignored as a move.
    const Placed s = FromText(Text({"wc3", "bh8", "bf8"}, 'w'));
    TransTable table;
    ASSERT_TRUE(table.Allocate(1));
    TransEntry& e = table.Slot(s.pos.key);
    e.keyLow = static_cast<uint32_t>(s.pos.key);
    e.keyHigh = static_cast<uint32_t>(s.pos.key >> 32);
    e.depth = 0;
    e.bound = kLowerBound;
    e.best = 200;
    e.kind = kQuietNode;
    std::atomic<bool> stop{false};
    Search search(table, stop);
    search.BeginSearch(kWhite);
    TransTable fresh;
    ASSERT_TRUE(fresh.Allocate(1));
    Search clean(fresh, stop);
    clean.BeginSearch(kWhite);
    EXPECT_EQ(search.AlphaBeta(s.pos, kWhite, 3, -4600, 4600, 0), clean.AlphaBeta(s.pos, kWhite, 3, -4600, 4600, 0));
}

}  // namespace

namespace {

// Plain negamax over the same leaves as the node search: the static value at
// the ply cap and at quiet nodes without depth, ply - 4600 without a move.
int Negamax(const Position& p, int side, int depth, int ply) {
    auto staticValue = [&] { return !p.white ? (side == kWhite ? -4600 : 4600) : Evaluate(p, side); };
    if (ply >= kMaxPly) return staticValue();
    MoveList list;
    bool capture = false;
    int n = GenerateCaptures(p, side, list);
    capture = n > 0;
    if (!capture) {
        if (depth <= 0) return staticValue();
        n = GenerateQuietMoves(p, side, list);
    }
    if (n == 0) return ply - 4600;
    int best = -1000000;
    for (int i = 0; i < n; ++i) best = std::max(best, -Negamax(list[i].pos, side ^ 3, depth - 1, ply + 1));
    return best;
}

TEST(QuintarrSearch, WithoutATableTheNodeSearchIsNegamax) {
    std::mt19937 rng(6104);
    TransTable none;
    std::atomic<bool> stop{false};
    Search search(none, stop);
    int checked = 0;
    for (int i = 0; i < 300; ++i) {
        std::string text(32, '.');
        int whites = 0, blacks = 0;
        for (int k = 0; k < 32; ++k) {
            const unsigned r = rng() % 14;
            char c = r < 2 ? 'w' : r < 4 ? 'b' : r == 4 ? 'W' : r == 5 ? 'B' : '.';
            if (c == 'w' && k < 4) c = 'W';
            if (c == 'b' && k >= 28) c = 'B';
            if ((c == 'w' || c == 'W') && ++whites > 6) c = '.';
            if ((c == 'b' || c == 'B') && ++blacks > 6) c = '.';
            text[static_cast<size_t>(k)] = c;
        }
        const Placed s = FromText(text + (rng() % 2 ? 'w' : 'b'));
        search.BeginSearch(s.side);
        const int depth = 1 + static_cast<int>(rng() % 3);
        ASSERT_EQ(search.AlphaBeta(s.pos, s.side, depth, -4600, 4600, 0), Negamax(s.pos, s.side, depth, 0))
            << text << " depth " << depth;
        ++checked;
    }
    EXPECT_EQ(checked, 300);
}

struct ReportLog {
    static std::vector<std::string> texts;
    static std::vector<int> depths;
    static void EI_CALL Callback(int, int depth, int speed, const char* line, const char* current) {
        texts.push_back(line ? line : "(null)");
        depths.push_back(depth);
        EXPECT_EQ(current, nullptr);
        EXPECT_GE(speed, 0);
    }
};
std::vector<std::string> ReportLog::texts;
std::vector<int> ReportLog::depths;

TEST(QuintarrSearch, ReportsNameTheCurrentBestRootMove) {
    TransTable table;
    ASSERT_TRUE(table.Allocate(1));
    std::atomic<bool> stop{false};
    Search search(table, stop);
    search.SetCallback(&ReportLog::Callback);
    search.SetMaxDepth(3);
    ReportLog::texts.clear();
    ReportLog::depths.clear();
    const Placed s = FromText("bbbbbbbbbbbb........wwwwwwwwwwwww");
    SearchRequest request;
    request.position = s.pos;
    request.side = s.side;
    search.Run(request);
    // Two reports per root move and depth.
    ASSERT_EQ(ReportLog::texts.size(), 2u * 7u * 3u);
    const std::vector<std::string> roots = {"c3b4", "e3d4", "g3f4", "a3b4", "c3d4", "e3f4", "g3h4"};
    for (size_t i = 0; i < ReportLog::texts.size(); ++i) {
        EXPECT_NE(std::find(roots.begin(), roots.end(), ReportLog::texts[i]), roots.end()) << ReportLog::texts[i];
        EXPECT_EQ(ReportLog::depths[i], 1 + static_cast<int>(i / 14));
    }
    EXPECT_EQ(ReportLog::texts[0], "c3b4");
    // A capture is reported with ':' between origin and landing square.
    ReportLog::texts.clear();
    const Placed c = FromText(Text({"wc3", "we3", "bd4", "bh8"}, 'w'));
    request.position = c.pos;
    request.side = c.side;
    search.Run(request);
    ASSERT_FALSE(ReportLog::texts.empty());
    EXPECT_TRUE(ReportLog::texts[0] == "c3:e5" || ReportLog::texts[0] == "e3:c5") << ReportLog::texts[0];
}

}  // namespace
