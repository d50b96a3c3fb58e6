// Position index of the endgame tables: binomial and rank-sum tables, the
// ranking of square sets, the index and its colour-mirrored form, table sizes
// and file names.
#include "egdb_index.h"


// Maps an endgame position to its entry in a table and back, and gives each table's size and file
// name. A set of squares is ranked lexicographically from precomputed binomials and rank sums. The
// index is a mixed-radix number of four ranks: white men among squares 4..31, black men among
// 0..27, white kings among the squares left free by men, and black kings among those also free of
// white kings. BuildBinomialTables must run before any call that ranks, sizes or names, because
// all of them read these tables. PositionIndexOfSquares and PositionIndexOfMasks compute the same
// index, and SquareListsOfIndex undoes it.
uint32_t BinomialTable[33][13];
uint32_t RankSumTable[32][33][8];

// Fills C(r,k) by Pascal's rule for r up to 32 and k up to 12, with 0 when k > r. Rows are built
// in order, so row r-1 is complete when row r reads it.
void BuildBinomialTables() {
    for (int r = 0; r <= 32; ++r) {
        for (int k = 0; k <= 12; ++k) {
            if (k > r)
                BinomialTable[r][k] = 0;
            else if (k == 0 || k == r)
                BinomialTable[r][k] = 1;
            else
                BinomialTable[r][k] = BinomialTable[r - 1][k - 1] + BinomialTable[r - 1][k];
        }
    }
    // Must come after the binomial loop, because every rank-sum entry is a sum of binomials.
    BuildRankSumTable();
}

// RankSumTable[g][n][m] counts the m-element subsets of n ordered squares whose lowest element is
// below g, that is, the sum over g' < g of C(n-1-g', m-1). Entries with g >= n or m = 0 stay 0.
// Example: [1][4][2] = C(3,1) = 3, the pairs that start at 0.
void BuildRankSumTable() {
    for (int n = 0; n <= 32; ++n) {
        for (int m = 0; m < 8; ++m) {
            uint32_t sum = 0;
            for (int g = 0; g < 32; ++g) {
                if (g < n && m >= 1) {
                    RankSumTable[g][n][m] = sum;
                    sum += BinomialTable[n - 1 - g][m - 1];
                } else {
                    RankSumTable[g][n][m] = 0;
                }
            }
        }
    }
}

// Values must ascend within 0..n-1. Each value adds the count of sets that would hold a smaller
// value in its place, and then the range shrinks past it. Example, t=2, n=4, {1,3}: gap 1 adds
// [1][4][2] = 3 and leaves remaining = 2; gap 1 adds [1][2][1] = 1; the rank is 4, after {0,1},
// {0,2}, {0,3} and {1,2}.
int32_t RankSquareSet(int t, const int* values, int n) {
    int32_t rank = 0;
    int prev = -1;
    int remaining = n;
    for (int i = 0; i < t; ++i) {
        const int gap = values[i] - prev - 1;
        rank += static_cast<int32_t>(RankSumTable[gap][remaining][t - i]);
        remaining -= values[i] - prev;
        prev = values[i];
    }
    return rank;
}

namespace {

// Sorts a handful of squares in place (insertion sort).
void SortSmall(int* v, int n) {
    for (int i = 1; i < n; ++i) {
        const int x = v[i];
        int j = i - 1;
        while (j >= 0 && v[j] > x) {
            v[j + 1] = v[j];
            --j;
        }
        v[j + 1] = x;
    }
}

// Number of entries of the ascending list below s.
int CountBelow(const int* sorted, int n, int s) {
    int c = 0;
    while (c < n && sorted[c] < s) ++c;
    return c;
}

}  // namespace

// Accepts only lists the index can encode: counts within 0..kEgdbMaxOfKind, a total within
// kEgdbMaxPieces, squares 0..31 with none shared, no white man on 0..3 and no black man on 28..31.
bool SquareListsIndexable(const SquareLists& lists) {
    int total = 0;
    uint32_t used = 0;
    for (int kind = 0; kind < 4; ++kind) {
        const int n = lists.count[kind];
        if (n < 0 || n > kEgdbMaxOfKind) return false;
        total += n;
        if (total > kEgdbMaxPieces) return false;
        for (int i = 0; i < n; ++i) {
            const int s = lists.square[kind][i];
            if (s < 0 || s > 31) return false;
            if (used & (1u << s)) return false;
            used |= 1u << s;
            if (kind == KindWhiteMan && s < 4) return false;
            if (kind == KindBlackMan && s > 27) return false;
        }
    }
    return true;
}

// The lists need not be sorted, because each one is copied and sorted here.
int32_t PositionIndexOfSquares(const SquareLists& lists) {
    const int wk = lists.count[KindWhiteKing], bk = lists.count[KindBlackKing];
    const int wm = lists.count[KindWhiteMan], bm = lists.count[KindBlackMan];
    int wmv[kEgdbMaxOfKind], bmv[kEgdbMaxOfKind], wkv[kEgdbMaxOfKind], bkv[kEgdbMaxOfKind];
    int men[2 * kEgdbMaxOfKind];
    int wks[kEgdbMaxOfKind];
    for (int i = 0; i < wm; ++i) men[i] = lists.square[KindWhiteMan][i];
    for (int i = 0; i < bm; ++i) men[wm + i] = lists.square[KindBlackMan][i];
    const int M = wm + bm;
    SortSmall(men, M);

    // White men stand on 4..31, so subtracting 4 ranks them among 28 values; black men on 0..27
    // need no shift.
    for (int i = 0; i < wm; ++i) wmv[i] = lists.square[KindWhiteMan][i] - 4;
    SortSmall(wmv, wm);
    for (int i = 0; i < bm; ++i) bmv[i] = lists.square[KindBlackMan][i];
    SortSmall(bmv, bm);
    for (int i = 0; i < wk; ++i) wks[i] = lists.square[KindWhiteKing][i];
    SortSmall(wks, wk);
    // Lowering a king's square by the occupied squares below it gives its position among the free
    // squares. The lowering keeps the order, so wkv ascends from the sorted wks, and bkv is sorted
    // afterwards instead.
    for (int i = 0; i < wk; ++i) wkv[i] = wks[i] - CountBelow(men, M, wks[i]);
    for (int i = 0; i < bk; ++i) {
        const int s = lists.square[KindBlackKing][i];
        bkv[i] = s - CountBelow(men, M, s) - CountBelow(wks, wk, s);
    }
    SortSmall(bkv, bk);

    const int freeForKings = 32 - M;
    int32_t index = RankSquareSet(wm, wmv, 28);
    index = index * static_cast<int32_t>(Binomial(28, bm)) + RankSquareSet(bm, bmv, 28);
    index = index * static_cast<int32_t>(Binomial(freeForKings, wk)) + RankSquareSet(wk, wkv, freeForKings);
    index = index * static_cast<int32_t>(Binomial(freeForKings - wk, bk)) +
            RankSquareSet(bk, bkv, freeForKings - wk);
    return index;
}

namespace {

// RankSquareSet of the squares of a mask, each lowered by offset.
inline int32_t RankMask(uint32_t mask, int offset, int n) {
    int t = SquareCount(mask);
    int32_t rank = 0;
    int prev = -1;
    int remaining = n;
    // Bits come out lowest first, so the values ascend as the rank needs, and t counts the members
    // still to place.
    for (; mask; mask &= mask - 1, --t) {
        const int v = __builtin_ctz(mask) - offset;
        rank += static_cast<int32_t>(RankSumTable[v - prev - 1][remaining][t]);
        remaining -= v - prev;
        prev = v;
    }
    return rank;
}

// The squares of a mask, each lowered by the number of squares of taken
// below it, ranked among the n squares not in taken.
inline int32_t RankMaskSkipping(uint32_t mask, uint32_t taken, int n) {
    int t = SquareCount(mask);
    int32_t rank = 0;
    int prev = -1;
    int remaining = n;
    for (; mask; mask &= mask - 1, --t) {
        const int s = __builtin_ctz(mask);
        const int v = s - SquareCount(taken & ((1u << s) - 1));
        rank += static_cast<int32_t>(RankSumTable[v - prev - 1][remaining][t]);
        remaining -= v - prev;
        prev = v;
    }
    return rank;
}

}  // namespace

// Reads the ascending squares from the bit order with no sorting, and popcounts of the lower
// occupied bits stand in for CountBelow. An empty mask ranks 0.
int32_t PositionIndexOfMasks(uint32_t whiteKings, uint32_t blackKings, uint32_t whiteMen, uint32_t blackMen) {
    const uint32_t men = whiteMen | blackMen;
    const int M = SquareCount(whiteMen) + SquareCount(blackMen);
    const int wk = SquareCount(whiteKings);
    const int freeForKings = 32 - M;
    int32_t index = RankMask(whiteMen, 4, 28);
    index = index * static_cast<int32_t>(Binomial(28, SquareCount(blackMen))) + RankMask(blackMen, 0, 28);
    index = index * static_cast<int32_t>(Binomial(freeForKings, wk)) + RankMaskSkipping(whiteKings, men, freeForKings);
    index = index * static_cast<int32_t>(Binomial(freeForKings - wk, SquareCount(blackKings))) +
            RankMaskSkipping(blackKings, men | whiteKings, freeForKings - wk);
    return index;
}

// Each piece becomes the other colour's piece of the same kind on square 31-s, so a white man on
// 4..31 turns into a black man on 0..27. The lists come out descending, and PositionIndexOfSquares
// sorts them.
SquareLists MirrorSquareLists(const SquareLists& lists) {
    static const int kSwap[4] = {KindBlackKing, KindWhiteKing, KindBlackMan, KindWhiteMan};
    SquareLists m;
    for (int kind = 0; kind < 4; ++kind) {
        const int to = kSwap[kind];
        m.count[to] = lists.count[kind];
        for (int i = 0; i < lists.count[kind]; ++i) m.square[to][i] = 31 - lists.square[kind][i];
    }
    return m;
}

int32_t MirroredPositionIndexOfSquares(const SquareLists& lists) {
    return PositionIndexOfSquares(MirrorSquareLists(lists));
}

// Inverts RankSquareSet. For each place it steps past values while r is at least the count of sets
// that hold that value there. Example, t=2, n=4, r=4: 3 is taken off at value 0, and 1 < C(2,1),
// so the first value is 1; then C(1,0) = 1 is taken off at 2, so the second is 3, giving {1,3}.
void SquareSetOfRank(int t, uint32_t r, int n, int* out) {
    if (t == 1) {
        out[0] = static_cast<int>(r);
        return;
    }
    int v = 0;
    for (int i = 0; i < t; ++i) {
        for (;;) {
            const uint32_t withV = Binomial(n - 1 - v, t - 1 - i);
            if (r < withV) break;
            r -= withV;
            ++v;
        }
        out[i] = v;
        ++v;
    }
}

namespace {

// The square of the value-th square not in the ascending list occupied.
int NthFreeSquare(int value, const int* occupied, int n) {
    // Each occupied square at or below the running square pushes it up by one. Example, occupied
    // {2,5} and value 3: passing 2 makes it 4, which is below 5, so the result is 4.
    int s = value;
    for (int i = 0; i < n && occupied[i] <= s; ++i) ++s;
    return s;
}

}  // namespace

// Peels the radix digits off in reverse order, black kings lowest. The two men ranks are
// independent, so some indexes put a white and a black man on one square. The lists are then still
// filled, that square is merged once, and the result is false.
bool SquareListsOfIndex(int wk, int bk, int wm, int bm, uint32_t index, SquareLists* out) {
    const int M = wm + bm;
    const uint32_t cbk = Binomial(32 - M - wk, bk);
    const uint32_t cwk = Binomial(32 - M, wk);
    const uint32_t cbm = Binomial(28, bm);
    const uint32_t rbk = index % cbk;
    index /= cbk;
    const uint32_t rwk = index % cwk;
    index /= cwk;
    const uint32_t rbm = index % cbm;
    const uint32_t rwm = index / cbm;

    out->count[KindWhiteKing] = wk;
    out->count[KindBlackKing] = bk;
    out->count[KindWhiteMan] = wm;
    out->count[KindBlackMan] = bm;
    int* wms = out->square[KindWhiteMan];
    int* bms = out->square[KindBlackMan];
    SquareSetOfRank(wm, rwm, 28, wms);
    for (int i = 0; i < wm; ++i) wms[i] += 4;
    SquareSetOfRank(bm, rbm, 28, bms);

    // Men squares in ascending order; a shared square makes the placement illegal.
    int men[2 * kEgdbMaxOfKind];
    int a = 0, b = 0, m = 0;
    bool legal = true;
    while (a < wm || b < bm) {
        if (b >= bm || (a < wm && wms[a] < bms[b])) {
            men[m++] = wms[a++];
        } else if (a >= wm || bms[b] < wms[a]) {
            men[m++] = bms[b++];
        } else {
            legal = false;
            men[m++] = wms[a++];
            ++b;
        }
    }

    int values[kEgdbMaxOfKind];
    int* wks = out->square[KindWhiteKing];
    SquareSetOfRank(wk, rwk, 32 - M, values);
    for (int i = 0; i < wk; ++i) wks[i] = NthFreeSquare(values[i], men, m);

    // Squares of men and white kings together, ascending.
    int taken[3 * kEgdbMaxOfKind];
    int t = 0;
    a = 0;
    b = 0;
    while (a < m || b < wk) {
        if (b >= wk || (a < m && men[a] < wks[b]))
            taken[t++] = men[a++];
        else
            taken[t++] = wks[b++];
    }
    int* bks = out->square[KindBlackKing];
    SquareSetOfRank(bk, rbk, 32 - M - wk, values);
    for (int i = 0; i < bk; ++i) bks[i] = NthFreeSquare(values[i], taken, t);
    return legal;
}

// Example, one king each side: C(28,0) * C(28,0) * C(32,1) * C(31,1) = 992 entries.
uint32_t TableSize(int wk, int bk, int wm, int bm) {
    const int M = wm + bm;
    return Binomial(28, wm) * Binomial(28, bm) * Binomial(32 - M, wk) * Binomial(32 - M - wk, bk);
}

// Stores four 2-bit values per byte, rounded up, so 992 entries take 248 bytes.
uint32_t TableBytes(int wk, int bk, int wm, int bm) { return (TableSize(wk, bk, wm, bm) + 3) / 4; }

// Example, wk=1, bk=0, wm=2, bm=1 with "ed" gives "41021.ed". The out buffer needs 7 bytes plus
// the extension's length.
void MakeDbFileName(char* out, int wk, int bk, int wm, int bm, const char* extension) {
    out[0] = static_cast<char>('0' + wk + bk + wm + bm);
    out[1] = static_cast<char>('0' + wk);
    out[2] = static_cast<char>('0' + bk);
    out[3] = static_cast<char>('0' + wm);
    out[4] = static_cast<char>('0' + bm);
    out[5] = '.';
    int i = 0;
    for (; extension[i]; ++i) out[6 + i] = extension[i];
    out[6 + i] = '\0';
}
