// The evaluation's edge cases and hand-computed fixtures; the table's
// sizing, keys, probe and store.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "evaluate.h"
#include "table.h"
#include "tradox_test_support.h"

using namespace tradox;
using namespace tradoxtest;

namespace {

std::string Pos(const std::map<std::string, char>& pieces, char side) {
    std::string s(32, '.');
    for (const auto& [square, piece] : pieces) s[StringIndexOfCell(CellOfSquareName(square.c_str()))] = piece;
    return s + side;
}

struct Evaluated {
    int full, material;
};

Evaluated EvaluateText(const std::string& text, int alpha = -32000, int beta = 32000, bool noLazy = true,
                       int ply = 0) {
    int side;
    Board b = BoardOf(text, side);
    BuildPieceLists(b);
    gSearchPly = ply;
    Evaluated e{Evaluate(b, side, alpha, beta, noLazy), EvaluateMaterial(b, side)};
    gSearchPly = 0;
    return e;
}

TEST(TradoxEvaluate, EdgeCases) {
    struct Case {
        const char* what;
        std::string position;
        int ply;
        int full, material;
    } cases[] = {
        {"no black piece, white to move: won, later wins lower", Pos({{"c3", 'w'}}, 'w'), 3, 9997, 9997},
        {"no black piece, black to move: lost", Pos({{"c3", 'w'}}, 'b'), 3, -9997, -9997},
        {"no white piece, white to move: lost", Pos({{"c3", 'B'}}, 'w'), 5, -9995, -9995},
        {"three kings against a lone king holding the long diagonal",
         Pos({{"a3", 'W'}, {"b4", 'W'}, {"a5", 'W'}, {"d4", 'B'}}, 'w'), 0, 0, 0},
        {"the same, black to move", Pos({{"a3", 'W'}, {"b4", 'W'}, {"a5", 'W'}, {"d4", 'B'}}, 'b'), 0, 0, 0},
        {"a king of the side behind against fewer than its kings + 2 pieces",
         Pos({{"e1", 'W'}, {"c3", 'w'}, {"b8", 'B'}}, 'b'), 0, 0, 0},
        {"equal men in the middle game: tempo 2 to the side to move",
         Pos({{"a7", 'b'}, {"b8", 'b'}, {"d8", 'b'}, {"f8", 'b'}, {"h8", 'b'},
              {"a1", 'w'}, {"c1", 'w'}, {"e1", 'w'}, {"g1", 'w'}, {"h2", 'w'}}, 'w'),
         0, 2, 2},
    };
    for (const Case& c : cases) {
        const Evaluated e = EvaluateText(c.position, -32000, 32000, true, c.ply);
        EXPECT_EQ(e.full, c.full) << c.what;
        EXPECT_EQ(e.material, c.material) << c.what;
    }
}

TEST(TradoxEvaluate, EndingTempoIsOneAndTablesApply) {
    // White man c3, black man f6: both on the long diagonal (no king rule);
    // men tables +4 and -4, parity sums -2 and +2 cancel their terms; the
    // parity-set count is odd for either side to move, v = (48 - 4) / 6 = 7.
    const std::string white = Pos({{"c3", 'w'}, {"f6", 'b'}}, 'w');
    const std::string black = Pos({{"c3", 'w'}, {"f6", 'b'}}, 'b');
    EXPECT_EQ(EvaluateText(white).full, 8);
    EXPECT_EQ(EvaluateText(black).full, 8);
    EXPECT_EQ(EvaluateText(white).material, 1);  // the ending's tempo
}

TEST(TradoxEvaluate, MiddleGameFixture) {
    // Black men c5, d6, e7, b6, a7; White men a1, c1, e1, g1, d2 (phase 1):
    // back ranks 1 - 7 = -6; flanks: no black man right -10, black left/right
    // differ by 3: -6; corner h8-g7 empty, f8 empty: +3; c5 group +1 +1 +1;
    // d6 with e7 and f8 empty: 0; a7 edge -1; white column parity |-4| - 2 =
    // +2: X = -15.
    const std::string text =
        Pos({{"c5", 'b'}, {"d6", 'b'}, {"e7", 'b'}, {"b6", 'b'}, {"a7", 'b'},
             {"a1", 'w'}, {"c1", 'w'}, {"e1", 'w'}, {"g1", 'w'}, {"d2", 'w'}}, 'b');
    EXPECT_EQ(EvaluateText(text).full, -15 + 2);
    std::string whiteToMove = text;
    whiteToMove[32] = 'w';
    EXPECT_EQ(EvaluateText(whiteToMove).full, 2 + 15);
}

TEST(TradoxEvaluate, MiddleGamePatternFixtures) {
    struct Case {
        const char* what;
        std::map<std::string, char> pieces;
        int blackToMove, whiteToMove;
    } cases[] = {
        // Back ranks 7 - 1 = +6; flanks: no white man on the left +10, white
        // flanks differ by 3 +6; a1-b2 empty with c1 empty -3; f4-g3-h2 -2
        // and e3-d2 -1; e3 without f2 -1 and d2 with c1 empty +1; a7 -1,
        // h2 occupied +1; column parities 0: X = 16.
        {"white patterns 7 and 8",
         {{"f4", 'w'}, {"g3", 'w'}, {"h2", 'w'}, {"e3", 'w'}, {"d2", 'w'},
          {"h8", 'b'}, {"f8", 'b'}, {"d8", 'b'}, {"b8", 'b'}, {"a7", 'b'}},
         18, -14},
        // Back ranks 0 - 2; all white men on the flanks +4; h8-g7 empty +3;
        // e5 +1, d6 without c7 -1; d6 without e7 +1; f4 man with g3, e3, c1
        // empty +2 and e5-d6 +1; c3-d4-e5 +3; white h4 +1, a3 +1; d4 with e5
        // and f6 empty 0; parities: white |-4| - 2, black 2 - |-4|: X = 14.
        {"black patterns 3 to 6 and 14",
         {{"f4", 'b'}, {"e5", 'b'}, {"d6", 'b'}, {"c3", 'b'}, {"d4", 'b'},
          {"a1", 'w'}, {"g1", 'w'}, {"a3", 'w'}, {"h4", 'w'}, {"b2", 'w'}},
         16, -12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EvaluateText(Pos(c.pieces, 'b')).full, c.blackToMove) << c.what;
        EXPECT_EQ(EvaluateText(Pos(c.pieces, 'w')).full, c.whiteToMove) << c.what;
    }
}

// One position per group of terms not covered above, each with its terms
// worked out by hand: x is the material value, the terms follow in the
// order the evaluation adds them, and the side to move gets the tempo.
TEST(TradoxEvaluate, TermsByHand) {
    struct Case {
        const char* what;
        std::map<std::string, char> pieces;
        char side;
        int material;            // material value from Black's view (with the lone-man factor)
        std::vector<int> terms;  // the positional terms, from Black's view
        int tempo;
    } cases[] = {
        // Phase 1 (14 pieces), 5 black men against 9 white: -400 - 57.
        {"patterns 9, 10 and 15",
         {{"d4", 'w'}, {"e3", 'w'}, {"f2", 'w'}, {"c3", 'w'}, {"b2", 'w'}, {"f6", 'w'}, {"g5", 'w'}, {"h4", 'w'},
          {"e5", 'w'}, {"h8", 'b'}, {"d8", 'b'}, {"b8", 'b'}, {"a7", 'b'}, {"c7", 'b'}},
         'b', -457,
         {4,    // back ranks: black h8 d8 b8 a7 (29) 4, white 0
          -3,   // 9: d4 with e3 and f2 white -2; c3 with b2 white -1
          -4,   // 10: f6, f8 empty, g5 and h4 white -3; e5 with d4 white -1
          0,    // 13: black a7 -1, white h4 +1
          -2,   // 15, phase 1: e5 -1 (f4 not white); d4 with c3 white -1
          -2},  // column parity: white 0, black c7 +4: 2 - 4
         2},
        // Phase 1 (9 pieces), 5 against 4: 100 + 22.
        {"pattern 11, and 15 without f4",
         {{"d6", 'w'}, {"e5", 'w'}, {"c5", 'w'}, {"b4", 'w'}, {"h8", 'b'}, {"f8", 'b'}, {"b8", 'b'}, {"a7", 'b'},
          {"g7", 'b'}},
         'b', 122,
         {2,    // back ranks: h8 f8 b8 a7 (27) 2, white 0
          -3,   // 1: a1, b2 and c1 empty
          -2,   // 11: d6, d8 empty, e5 white and f4 empty -1; c5 with b4 white -1
          -1,   // 13: black a7
          -1,   // 15: e5 -1, d4 not white
          -2},  // column parity: white d6 e5 c5 b4 0, black g7 +4: 2 - 4
         2},
        // Phase 1 (10 pieces), 6 against 4: 200 + 40; White to move.
        {"pattern 12 with e3 empty, and 9 without e3",
         {{"c5", 'w'}, {"d4", 'w'}, {"b4", 'w'}, {"a3", 'w'}, {"h8", 'b'}, {"d8", 'b'}, {"b8", 'b'}, {"a7", 'b'},
          {"c7", 'b'}, {"g7", 'b'}},
         'w', 240,
         {4,    // back ranks: h8 d8 b8 a7 (29) 4
          -3,   // 1: a1, b2 and c1 empty
          -1,   // 9: d4 with e3 not white
          -2,   // 12: c5 with d6 b6 f8 empty, d4 white, e3 empty -2 + 1; b4 with a3 white -1
          0,    // 13: black a7 -1, white a3 +1
          2,    // column parity white: c5 d4 b4 = -4: 4 - 2
          -6},  // column parity black: c7 g7 = 8: 2 - 8
         2},
        // Phase 1 (10 pieces), equal men: runaway men count 16, twice for the
        // side to move.
        {"runaway men in phase 1, Black to move",
         {{"d2", 'b'}, {"b8", 'b'}, {"h8", 'b'}, {"f6", 'b'}, {"f8", 'b'}, {"c7", 'w'}, {"a1", 'w'}, {"g1", 'w'},
          {"e3", 'w'}, {"h2", 'w'}},
         'b', 0,
         {0,    // back ranks: h8 f8 b8 (11) 2, white a1 g1 h2 (25) 2
          -4,   // flanks: black right h8 f8 f6, left b8: differ by 2
          -1,   // 8: e3 without f2
          1,    // 13: a piece on h2
          32,   // runaway: black d2 with c1 empty, Black to move
          -16,  // runaway: white c7 with d8 empty
          6,    // column parity white: c7 e3 = 8
          -6},  // column parity black: d2 f6 = -8
         2},
        {"runaway men in phase 1, White to move",
         {{"d2", 'b'}, {"b8", 'b'}, {"h8", 'b'}, {"f6", 'b'}, {"f8", 'b'}, {"c7", 'w'}, {"a1", 'w'}, {"g1", 'w'},
          {"e3", 'w'}, {"h2", 'w'}},
         'w', 0, {0, -4, -1, 1, 16, -32, 6, -6}, 2},
        // Phase 0 (20 pieces), equal men.
        {"phase 0: back ranks three times, 14 and 15, runaway men count 8, the square terms",
         {{"b8", 'b'}, {"d8", 'b'}, {"f8", 'b'}, {"a7", 'b'}, {"c7", 'b'}, {"d6", 'b'}, {"f6", 'b'}, {"d4", 'b'},
          {"b6", 'b'}, {"h2", 'b'}, {"e1", 'w'}, {"a1", 'w'}, {"c1", 'w'}, {"c3", 'w'}, {"e3", 'w'}, {"e5", 'w'},
          {"g7", 'w'}, {"b2", 'w'}, {"f2", 'w'}, {"g3", 'w'}},
         'b', 0,
         {15,   // back ranks: black f8 d8 b8 a7 (30) 8, white a1 c1 e1 (7) 3: 5 x 3
          2,    // 4: d6 without e7 +1; c7 with b8 +1
          -4,   // 14, phase 0: black d4
          4,    // 15, phase 0: white e5
          16,   // runaway: black h2 with g1 empty, Black to move
          -8,   // runaway: white g7 with h8 empty
          10,   // column parity white: c3 e3 e5 g7 g3 b2 f2 = 12
          -10,  // column parity black: c7 d6 f6 d4 b6 = -12
          5},   // phase 0 squares: f6 -1, d6 -1, b8 +5, c3 +1, e3 +1
         2},
        {"the same, White to move",
         {{"b8", 'b'}, {"d8", 'b'}, {"f8", 'b'}, {"a7", 'b'}, {"c7", 'b'}, {"d6", 'b'}, {"f6", 'b'}, {"d4", 'b'},
          {"b6", 'b'}, {"h2", 'b'}, {"e1", 'w'}, {"a1", 'w'}, {"c1", 'w'}, {"c3", 'w'}, {"e3", 'w'}, {"e5", 'w'},
          {"g7", 'w'}, {"b2", 'w'}, {"f2", 'w'}, {"g3", 'w'}},
         'w', 0, {15, 2, -4, 4, 8, -16, 10, -10, 5}, 2},
        // The ending: a lone man against four pieces, 300 + 150.
        {"a lone white man against four men",
         {{"c3", 'w'}, {"a7", 'b'}, {"c7", 'b'}, {"e7", 'b'}, {"g7", 'b'}},
         'b', 450,
         {8,    // black men on row 7: 2 each
          -4,   // white man c3
          -4,   // ending parity black: g7 e7 c7 = 6: 2 - 6
          0},   // ending parity white: c3 = 2: 2 - 2
         1},
        {"the same, White to move", {{"c3", 'w'}, {"a7", 'b'}, {"c7", 'b'}, {"e7", 'b'}, {"g7", 'b'}}, 'w', 450,
         {8, -4, -4, 0}, 1},
        // -300 + (-300 >> 1).
        {"a lone black man against four men",
         {{"f6", 'b'}, {"a1", 'w'}, {"c1", 'w'}, {"e1", 'w'}, {"g1", 'w'}},
         'w', -450,
         {4,    // black man f6
          0},   // ending parity black: f6 = -2: 2 - 2; white men on row 1 count nothing
         1},
    };
    for (const Case& c : cases) {
        int x = c.material;
        for (int t : c.terms) x += t;
        const Evaluated e = EvaluateText(Pos(c.pieces, c.side));
        EXPECT_EQ(e.full, c.side == 'b' ? x + c.tempo : c.tempo - x) << c.what;
        EXPECT_EQ(e.material, c.side == 'b' ? c.material + c.tempo : c.tempo - c.material) << c.what;
    }
}

TEST(TradoxEvaluate, LazyExitReturnsMaterialOnly) {
    // Six black men against five white men: h = 100 + 100 * 200 / 1100 = 118;
    // with the positional terms (h2 occupied +1) and tempo it is 121.
    const std::string black = Pos({{"b8", 'b'}, {"d8", 'b'}, {"f8", 'b'}, {"h8", 'b'}, {"c7", 'b'}, {"b6", 'b'},
                                   {"a1", 'w'}, {"c1", 'w'}, {"e1", 'w'}, {"g1", 'w'}, {"h2", 'w'}},
                                  'b');
    EXPECT_EQ(EvaluateText(black, -1000, 0, false).full, 118);      // fails high by more than 64
    EXPECT_EQ(EvaluateText(black, -1000, 0, true).full, 121);       // no lazy exit: positional terms
    EXPECT_EQ(EvaluateText(black, -1000, 1000, false).full,         // inside the window: no lazy exit
              EvaluateText(black, -1000, 1000, true).full);
    std::string white = black;
    white[32] = 'w';
    EXPECT_EQ(EvaluateText(white, 0, 1000, false).full, -118);
    EXPECT_EQ(EvaluateText(white).material, 2 - 118);
}

TEST(TradoxEvaluate, ParityTablesCoverEveryCellTheLoopsRead) {
    for (int c = 0; c < kCells; ++c) {
        if (!IsPlayable(c) || c <= 8 || c >= 37) {
            EXPECT_EQ(kEndingParityTable[c], 0) << c;
            EXPECT_EQ(kColumnParityTable[c], 0) << c;
        }
    }
    EXPECT_EQ(kEndingParityTable[G7], 2);
    EXPECT_EQ(kEndingParityTable[B2], -2);
    EXPECT_EQ(kColumnParityTable[C3], 4);
    EXPECT_EQ(kColumnParityTable[H6], 0);
}

TEST(TradoxTable, SizingIn64BitsWithClamps) {
    struct {
        int64_t mb;
        uint64_t entries;
    } cases[] = {
        {8, 524288},          // 8 MB of entries
        {100, 4194304},       // between powers of two: the lower one, 64 MB
        {1, 65536},
        {0, 65536},           // clamped to 1 MB
        {-5, 65536},
    };
    for (const auto& c : cases) EXPECT_EQ(EntriesForMegabytes(c.mb), c.entries) << c.mb;
    // Above the largest size: the largest size's entries, a power of two of
    // bytes not above kMaxHashMB megabytes whose double would be.
    const uint64_t largest = EntriesForMegabytes(kMaxHashMB);
    const uint64_t maxBytes = static_cast<uint64_t>(kMaxHashMB) << 20;
    EXPECT_EQ(largest & (largest - 1), 0u);
    EXPECT_LE(largest * sizeof(TransEntry), maxBytes);
    EXPECT_GT(2 * largest * sizeof(TransEntry), maxBytes);
    for (int64_t mb : {int64_t{kMaxHashMB} + 1, int64_t{2} * kMaxHashMB, int64_t{1} << 40})
        EXPECT_EQ(EntriesForMegabytes(mb), largest) << mb;
    ASSERT_TRUE(AllocateHashTable(0));
    EXPECT_EQ(TableEntries(), 65536u);
    FreeHashTable();
    EXPECT_FALSE(HasHashTable());
    EXPECT_EQ(TableEntries(), 0u);
    // Without a table a store writes nothing anywhere and a probe of the
    // same key finds nothing and leaves every output as it was.
    gPositionKey = 0x1234567800000042ULL;
    StoreTransposition(5, 3, -10, 10, 30, 25);
    EXPECT_FALSE(HasHashTable());
    EXPECT_EQ(TableEntries(), 0u);
    EXPECT_EQ(FindEntry(gPositionKey), nullptr);
    int score = 77, from = 11, to = 12, flag = 1;
    EXPECT_FALSE(ProbeTransposition(1, score, 80, 90, from, to, flag, false));
    EXPECT_EQ(score, 77);
    EXPECT_EQ(from, 11);
    EXPECT_EQ(to, 12);
    EXPECT_EQ(flag, 1);
}

TEST(TradoxTable, KeysAreDistinctAtEverySetUp) {
    std::set<uint64_t> first;
    InitZobristKeysWithSeed(42);
    for (const auto& row : gKeyTable)
        for (uint64_t k : row) first.insert(k);
    EXPECT_EQ(first.size(), 799u);
    EXPECT_EQ(gSideKey, gKeyTable[0][0]);
    // A second set-up in the same second draws the same numbers again: they
    // must be skipped, not reused.
    InitZobristKeysWithSeed(42);
    std::set<uint64_t> second;
    for (const auto& row : gKeyTable)
        for (uint64_t k : row) second.insert(k);
    EXPECT_EQ(second.size(), 799u);
    for (int d = 0; d < 1000; ++d) {
        const int r = NextKeyDraw();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }
}

TEST(TradoxTable, ProbeAndStore) {
    ASSERT_TRUE(AllocateHashTable(1));
    gSearchStamp = 5;
    const uint64_t entries = TableEntries();
    const uint64_t high = 0xABCDEF01ULL << 32;
    int score, from, to, flag;

    // An entry written with alpha < score < beta is exact: it ends a probe at
    // equal or smaller depth only when exact hits are allowed.
    gPositionKey = high | 100;
    StoreTransposition(37, 6, 0, 50, 30, 25);
    flag = 1;
    EXPECT_TRUE(ProbeTransposition(6, score = 0, 0, 50, from, to, flag, false));
    EXPECT_EQ(score, 37);
    EXPECT_EQ(from, 30);
    EXPECT_EQ(to, 25);
    EXPECT_FALSE(ProbeTransposition(6, score, 0, 50, from, to, flag, true));
    EXPECT_FALSE(ProbeTransposition(7, score, 0, 50, from, to, flag, false));
    EXPECT_EQ(from, 30) << "a hit always hands back its move";

    // A store without a move keeps the old move.
    StoreTransposition(80, 6, 0, 50, kNoMoveCell, kNoMoveCell);
    EXPECT_TRUE(ProbeTransposition(4, score, 0, 50, from, to, flag, false));  // lower bound >= beta
    EXPECT_EQ(score, 80);
    EXPECT_EQ(from, 30);

    // Upper bound: ends the node when score <= alpha; clears the probe flag
    // when deep enough and below beta.
    gPositionKey = high | 200;
    StoreTransposition(-20, 5, 0, 50, 12, 16);
    flag = 1;
    EXPECT_TRUE(ProbeTransposition(8, score, -20, 50, from, to, flag, false) == false);
    EXPECT_EQ(flag, 0);
    EXPECT_TRUE(ProbeTransposition(5, score, -20, 50, from, to, flag, false));
    EXPECT_EQ(score, -20);

    // Same high half, same bucket: the positions read each other's entry.
    gPositionKey = high | (300 + entries);
    flag = 1;
    EXPECT_EQ(FindEntry(gPositionKey), nullptr);
    gPositionKey = high | 300;
    StoreTransposition(11, 2, 0, 50, 5, 10);
    gPositionKey = high | (300 + entries);
    EXPECT_TRUE(ProbeTransposition(2, score, 0, 50, from, to, flag, false));
    EXPECT_EQ(score, 11);

    // Two entries of one check inside a bucket: the last one is read.
    gPositionKey = high | 401;
    StoreTransposition(1, 1, 0, 50, 6, 10);
    gPositionKey = high | 402;
    StoreTransposition(2, 1, 0, 50, 7, 11);
    gPositionKey = high | 400;
    EXPECT_TRUE(ProbeTransposition(1, score, 0, 50, from, to, flag, false));
    EXPECT_EQ(score, 2);
    EXPECT_EQ(from, 7);
    FreeHashTable();
}

}  // namespace
