// The endgame tables' position index: fixed values worked out by hand, the
// sizes of every split, and an exhaustive check that the index is one-to-one
// on the legal placements of every split up to four pieces.
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <random>
#include <vector>

#include "egdb_index.h"

namespace {

// Fixture whose only job is to fill the shared binomial and rank-sum tables once for the whole
// suite, before any test reads Binomial or RankSumTable.
class EgdbIndex : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildBinomialTables(); }
};

// Copies four square lists into a SquareLists in the order white kings, black kings, white men,
// black men, keeping each list's order as given; count is set from each list's size.
SquareLists Lists(std::vector<int> wk, std::vector<int> bk, std::vector<int> wm, std::vector<int> bm) {
    SquareLists l{};
    const std::vector<int>* kinds[4] = {&wk, &bk, &wm, &bm};
    for (int k = 0; k < 4; ++k) {
        l.count[k] = static_cast<int>(kinds[k]->size());
        for (size_t i = 0; i < kinds[k]->size(); ++i) l.square[k][i] = (*kinds[k])[i];
    }
    return l;
}

// Piece counts of one table: white kings, black kings, white men, black men.
struct Split {
    int wk, bk, wm, bm;
};

// Every split of 2..maxPieces pieces with at least one piece on each side.
std::vector<Split> AllSplits(int minPieces, int maxPieces) {
    std::vector<Split> splits;
    for (int wk = 0; wk <= 6; ++wk)
        for (int bk = 0; bk <= 6; ++bk)
            for (int wm = 0; wm <= 6; ++wm)
                for (int bm = 0; bm <= 6; ++bm) {
                    const int n = wk + bk + wm + bm;
                    // Each count runs 0..6 and the total must lie in the asked range; a split with
                    // no white piece or no black piece is dropped.
                    if (n < minPieces || n > maxPieces || wk + wm == 0 || bk + bm == 0) continue;
                    splits.push_back({wk, bk, wm, bm});
                }
    return splits;
}

}  // namespace

TEST_F(EgdbIndex, BinomialAndRankSumValues) {
    EXPECT_EQ(Binomial(32, 1), 32u);
    EXPECT_EQ(Binomial(28, 2), 378u);
    EXPECT_EQ(Binomial(32, 12), 225792840u);
    // Asking for more elements than there are gives 0, and choosing none of none gives 1.
    EXPECT_EQ(Binomial(5, 7), 0u);
    EXPECT_EQ(Binomial(0, 0), 1u);
    EXPECT_EQ(RankSumTable[0][10][3], 0u);
    // Lists of 2 out of 5 whose first element is below 2: 4 + 3.
    EXPECT_EQ(RankSumTable[2][5][2], 7u);
}

TEST_F(EgdbIndex, RankSquareSetIsLexicographic) {
    // All 3-element subsets of 0..7 in lexicographic order get ranks 0, 1, 2, ...
    int32_t expected = 0;
    for (int a = 0; a < 8; ++a)
        for (int b = a + 1; b < 8; ++b)
            for (int c = b + 1; c < 8; ++c) {
                const int v[3] = {a, b, c};
                int back[3];
                SquareSetOfRank(3, expected, 8, back);
                EXPECT_TRUE(back[0] == a && back[1] == b && back[2] == c) << expected;
                EXPECT_EQ(RankSquareSet(3, v, 8), expected++);
            }
    EXPECT_EQ(expected, 56);
    // With one element, the rank of a square is the square itself, here over 31 free squares.
    for (int v = 0; v < 31; ++v) {
        int back = -1;
        SquareSetOfRank(1, v, 31, &back);
        EXPECT_EQ(back, v);
    }
    // An empty set ranks 0, and no square array is read when the count is zero.
    EXPECT_EQ(RankSquareSet(0, nullptr, 28), 0);
}

TEST_F(EgdbIndex, WorkedExamples) {
    struct Case {
        const char* what;
        SquareLists lists;
        int32_t index;
    } cases[] = {
        {"kings on the first two squares", Lists({0}, {1}, {}, {}), 0},
        {"kings on the last two squares", Lists({31}, {30}, {}, {}), 31 * 31 + 30},
        {"black king counted past the white king", Lists({5}, {9}, {}, {}), 5 * 31 + 8},
        {"first squares of both men sets", Lists({}, {}, {4}, {0}), 0},
        // A white king on 10 with black men on 3 and 7 has value 8; the black
        // men {3, 7} rank 27 + 26 + 25 + 3 = 81 among 2 of 28.
        {"king value skips men", Lists({10}, {}, {}, {3, 7}), 81 * 30 + 8},
        {"squares in any order", Lists({10}, {}, {}, {7, 3}), 81 * 30 + 8},
        {"white men rank from square 4", Lists({}, {0}, {31}, {}), 27 * 31 + 0},
    };
    for (const Case& c : cases) {
        // ASSERT stops the test here, since an index of a rejected placement means nothing.
        ASSERT_TRUE(SquareListsIndexable(c.lists)) << c.what;
        EXPECT_EQ(PositionIndexOfSquares(c.lists), c.index) << c.what;
    }
}

TEST_F(EgdbIndex, MirroredIndexIsTheTwinsIndexOfTheTurnedBoard) {
    // A white man on square 4 (one step from crowning) and a black king on 0:
    // turned round, black's king stands on 31 as the side to move's king and
    // white's man is the other side's man on 27.
    const SquareLists l = Lists({}, {0}, {4}, {});
    EXPECT_EQ(MirroredPositionIndexOfSquares(l), PositionIndexOfSquares(Lists({31}, {}, {}, {27})));
    // Twin split (1, 0, 0, 1): index = R({27}) * C(31, 1) + R({31 - 1}).
    EXPECT_EQ(MirroredPositionIndexOfSquares(l), 27 * 31 + 30);
}

TEST_F(EgdbIndex, IndexableRejectsMalformedPlacements) {
    struct Case {
        const char* what;
        SquareLists lists;
        bool ok;
    } cases[] = {
        {"plain", Lists({0}, {1}, {4}, {27}), true},
        {"white man on the crowning row", Lists({}, {1}, {3}, {}), false},
        {"black man on its crowning row", Lists({0}, {}, {}, {28}), false},
        {"two pieces on one square", Lists({5}, {5}, {}, {}), false},
        {"square beyond the board", Lists({32}, {1}, {}, {}), false},
        {"negative square", Lists({-1}, {1}, {}, {}), false},
        {"seven pieces", Lists({0, 1, 2, 3}, {4, 5, 6}, {}, {}), false},
    };
    for (const Case& c : cases) EXPECT_EQ(SquareListsIndexable(c.lists), c.ok) << c.what;
}

TEST_F(EgdbIndex, FileNamesAndSizes) {
    char name[16];
    MakeDbFileName(name, 1, 1, 0, 2, "ped");
    EXPECT_STREQ(name, "41102.ped");
    MakeDbFileName(name, 1, 1, 0, 0, "lced");
    EXPECT_STREQ(name, "21100.lced");
    // 32 * 31 = 992 values; the byte counts are a quarter of the sizes, four values to a byte.
    EXPECT_EQ(TableSize(1, 1, 0, 0), 992u);
    EXPECT_EQ(TableBytes(1, 1, 0, 0), 248u);
    EXPECT_EQ(TableSize(2, 2, 1, 1), 128913120u);
    EXPECT_EQ(TableBytes(2, 2, 1, 1), 32228280u);
    // The slot reads the four counts as base-6 digits: 1 * 216 + 1 * 36 + 0 * 6 + 2.
    EXPECT_EQ(DbSlot(1, 1, 0, 2), 216 + 36 + 2);
}

TEST_F(EgdbIndex, SplitCountsAndTotalBytesPerPieceCount) {
    // Splits, index values and bytes of one rule set's files, per piece count.
    struct Row {
        int pieces, splits;
        uint64_t indexValues, bytes;
    } rows[] = {
        {2, 4, 3512, 878},
        {3, 12, 198768, 49692},
        {4, 25, 6360312, 1590079},
        {5, 44, 144823784, 36205946},
        {6, 70, 2564601732ull, 641150436},
    };
    int all = 0;
    for (const Row& r : rows) {
        int splits = 0;
        uint64_t values = 0, bytes = 0;
        for (const Split& s : AllSplits(r.pieces, r.pieces)) {
            ++splits;
            values += TableSize(s.wk, s.bk, s.wm, s.bm);
            bytes += TableBytes(s.wk, s.bk, s.wm, s.bm);
        }
        EXPECT_EQ(splits, r.splits) << r.pieces;
        EXPECT_EQ(values, r.indexValues) << r.pieces;
        EXPECT_EQ(bytes, r.bytes) << r.pieces;
        all += splits;
    }
    // 4 + 12 + 25 + 44 + 70 splits over two to six pieces.
    EXPECT_EQ(all, 155);
}

namespace {

// One bit per occupied square of the given kind; squares 0..31 fit in 32 bits.
uint32_t MaskOf(const SquareLists& l, int kind) {
    uint32_t m = 0;
    for (int i = 0; i < l.count[kind]; ++i) m |= 1u << l.square[kind][i];
    return m;
}

// Index through the bitmask entry point, so the exhaustive test can check that both entry points
// agree.
int32_t IndexOfMasks(const SquareLists& l) {
    return PositionIndexOfMasks(MaskOf(l, KindWhiteKing), MaskOf(l, KindBlackKing), MaskOf(l, KindWhiteMan),
                                MaskOf(l, KindBlackMan));
}

// Walks every legal placement of a split square by square (white men on 4..31,
// black men on 0..27, kings anywhere free) and calls f with its lists.
template <typename F>
void ForEachPlacement(const Split& s, F&& f) {
    SquareLists l{};
    l.count[KindWhiteKing] = s.wk;
    l.count[KindBlackKing] = s.bk;
    l.count[KindWhiteMan] = s.wm;
    l.count[KindBlackMan] = s.bm;
    // Men are placed first because their ranges are narrower; lo and hi give each stage's allowed
    // squares in this order.
    const int order[4] = {KindWhiteMan, KindBlackMan, KindWhiteKing, KindBlackKing};
    const int lo[4] = {4, 0, 0, 0}, hi[4] = {31, 27, 31, 31};
    uint32_t used = 0;
    // The lambda passes itself as self so it can recurse; within a kind squares rise strictly
    // (next from is sq + 1), so each set is visited once and never as a reordering.
    auto place = [&](auto& self, int stage, int i, int from) -> void {
        if (stage == 4) {
            f(l);
            return;
        }
        const int kind = order[stage];
        if (i == l.count[kind]) {
            // After the last kind, stage + 1 is 4, which lo has no entry for; lo[0] is passed
            // instead and the stage-4 call never reads it.
            self(self, stage + 1, 0, lo[stage + 1 < 4 ? stage + 1 : 0]);
            return;
        }
        for (int sq = from < lo[stage] ? lo[stage] : from; sq <= hi[stage]; ++sq) {
            // The shared used mask keeps pieces of different kinds off one square, and clearing
            // the bit below undoes it on backtracking.
            if (used & (1u << sq)) continue;
            used |= 1u << sq;
            l.square[kind][i] = sq;
            self(self, stage, i + 1, sq + 1);
            used &= ~(1u << sq);
        }
    };
    place(place, 0, 0, lo[0]);
}

}  // namespace

TEST_F(EgdbIndex, OneToOneOnEveryLegalPlacementUpToFourPieces) {
    // Expected legal placements for two, three and four pieces. For two pieces the table sizes sum
    // to 3512, and 24 indices put a white man and a black man on the same square among 4..27,
    // leaving 3488.
    const uint64_t legalPositions[5] = {0, 0, 3488, 196032, 6209316};
    uint64_t perCount[5] = {};
    for (const Split& s : AllSplits(2, 4)) {
        const uint32_t P = TableSize(s.wk, s.bk, s.wm, s.bm);
        // One flag per index of the split; a second hit on the same index shows the index is not
        // one-to-one.
        std::vector<bool> seen(P, false);
        uint64_t placements = 0;
        bool failed = false;
        ForEachPlacement(s, [&](const SquareLists& l) {
            // After the first failure in a split, the rest of its placements are skipped so one
            // fault is reported once.
            if (failed) return;
            const int32_t x = PositionIndexOfSquares(l);
            if (x < 0 || static_cast<uint32_t>(x) >= P || seen[x]) {
                ADD_FAILURE() << "split " << s.wk << s.bk << s.wm << s.bm << " index " << x;
                failed = true;
                return;
            }
            seen[x] = true;
            ++placements;
            if (IndexOfMasks(l) != x) {
                ADD_FAILURE() << "mask form differs at " << x;
                failed = true;
                return;
            }
            // Decoding the index gives the same placement back.
            SquareLists back;
            if (!SquareListsOfIndex(s.wk, s.bk, s.wm, s.bm, x, &back) || PositionIndexOfSquares(back) != x) {
                ADD_FAILURE() << "decode of " << x << " in split " << s.wk << s.bk << s.wm << s.bm;
                failed = true;
                return;
            }
            // The twin's index of the turned board is in the twin's range.
            const int32_t m = MirroredPositionIndexOfSquares(l);
            // The twin split swaps colours, so its counts are passed as black kings, white kings,
            // black men, white men.
            if (m < 0 || static_cast<uint32_t>(m) >= TableSize(s.bk, s.wk, s.bm, s.wm)) {
                ADD_FAILURE() << "mirrored index " << m;
                failed = true;
            }
        });
        // Indices not reached are exactly those naming a man of each side on one square.
        for (uint32_t x = 0; x < P && !failed; ++x) {
            SquareLists l;
            const bool legal = SquareListsOfIndex(s.wk, s.bk, s.wm, s.bm, x, &l);
            if (legal != seen[x]) {
                ADD_FAILURE() << "index " << x << " of split " << s.wk << s.bk << s.wm << s.bm;
                failed = true;
            }
        }
        // Summed by total pieces so the counts can be checked against legalPositions below.
        perCount[s.wk + s.bk + s.wm + s.bm] += placements;
    }
    for (int n = 2; n <= 4; ++n) EXPECT_EQ(perCount[n], legalPositions[n]) << n << " pieces";
}

TEST_F(EgdbIndex, LargeSplitsDecodeAndEncodeAlike) {
    std::mt19937 rng(12345);
    // Five and six pieces are too many to walk in full, so each split gets 200 sampled indices: 0,
    // P - 1, then values from a fixed seed so failures repeat.
    for (const Split& s : AllSplits(5, 6)) {
        const uint32_t P = TableSize(s.wk, s.bk, s.wm, s.bm);
        for (int k = 0; k < 200; ++k) {
            const uint32_t x = k == 0 ? 0 : k == 1 ? P - 1 : rng() % P;
            SquareLists l;
            // Sampled indices that decode to no legal placement are passed over.
            if (!SquareListsOfIndex(s.wk, s.bk, s.wm, s.bm, x, &l)) continue;
            ASSERT_TRUE(SquareListsIndexable(l));
            ASSERT_EQ(static_cast<uint32_t>(PositionIndexOfSquares(l)), x);
            ASSERT_EQ(static_cast<uint32_t>(IndexOfMasks(l)), x);
            const SquareLists twin = MirrorSquareLists(l);
            // The mirrored index must equal the plain index of the explicitly mirrored lists, and
            // it must fall inside the twin's table.
            ASSERT_EQ(MirroredPositionIndexOfSquares(l), PositionIndexOfSquares(twin));
            ASSERT_LT(static_cast<uint32_t>(MirroredPositionIndexOfSquares(l)), TableSize(s.bk, s.wk, s.bm, s.wm));
        }
    }
}

TEST_F(EgdbIndex, PackedValuesLowestPairFirst) {
    uint8_t table[2] = {0, 0};
    SetDbValue(table, 0, DbWin);
    SetDbValue(table, 1, DbLoss);
    SetDbValue(table, 3, DbUnknown);
    SetDbValue(table, 4, DbLoss);
    // Two bits per value, lowest pair first: index 0 Win sets bits 0-1 (0x01), index 1 Loss bits
    // 2-3 (0x08), index 3 Unknown bits 6-7 (0xC0); index 4 goes to the next byte's low pair.
    EXPECT_EQ(table[0], 0x01 | 0x08 | 0xC0);
    EXPECT_EQ(table[1], 0x02);
    EXPECT_EQ(GetDbValue(table, 1), DbLoss);
    // Index 2 was never set and reads back as Draw, so Draw is the all-zero pair.
    EXPECT_EQ(GetDbValue(table, 2), DbDraw);
    SetDbValue(table, 3, DbDraw);
    // Writing Draw over Unknown leaves 0x09, so setting a value clears its old two bits first.
    EXPECT_EQ(table[0], 0x09);
}
