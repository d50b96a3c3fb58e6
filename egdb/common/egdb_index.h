// Position index of the endgame tables and the table files' names and layout.
//
// Every table holds one 2-bit value per index value of its material split,
// seen from the side to move ("white" here), whose men move towards squares
// 0..3 and are crowned there; the other side's men move towards 28..31.
// Squares are numbered 0..31 in PositionString order (0 = b8 .. 31 = g1).
//
// Shared as source by the generator and the database access library, so that
// both compute the very same index.
#pragma once

#include <stdint.h>

// Largest piece count of a table; every count of one kind is 0..5.
enum { kEgdbMaxPieces = 6, kEgdbMaxOfKind = 6, kEgdbSlotCount = 1296 };

// Table values (DbValue), from the side to move's point of view.
enum DbValue : int { DbDraw = 0, DbWin = 1, DbLoss = 2, DbUnknown = 3 };

// C(r, k) for 0 <= r <= 32, 0 <= k <= 12 (zero where k > r).
extern uint32_t BinomialTable[33][13];
// S[g][n][m] = sum over u = 0..g-1 of C(n - 1 - u, m - 1), 0 <= g < n <= 32,
// 1 <= m <= 7; the lexicographic rank contributed by a gap of g squares.
extern uint32_t RankSumTable[32][33][8];

// Fills both tables (the rank sums from the binomials). Call once before any
// index is computed; calling it again rebuilds the same values.
void BuildBinomialTables();
void BuildRankSumTable();

inline uint32_t Binomial(int r, int k) { return BinomialTable[r][k]; }

// Number of squares in a set (portable: no particular instruction set needed).
inline int SquareCount(uint32_t x) {
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0Fu;
    return static_cast<int>((x * 0x01010101u) >> 24);
}

// The lexicographic rank of the ascending list values[0] < .. < values[t-1],
// all in 0..n-1, among the C(n, t) such lists; t = 0 gives 0.
int32_t RankSquareSet(int t, const int* values, int n);

// The index of a position given as four sets of squares (bit s of a mask =
// square s), seen from the side to move; the same value as
// PositionIndexOfSquares of the same placement. The sets must be indexable.
int32_t PositionIndexOfMasks(uint32_t whiteKings, uint32_t blackKings, uint32_t whiteMen, uint32_t blackMen);

// The ascending list of t values in 0..n-1 whose RankSquareSet is rank
// (rank < C(n, t)).
void SquareSetOfRank(int t, uint32_t rank, int n, int* out);

// A placement of the pieces of one position, by kind, seen from the side to
// move. The squares of one kind may come in any order.
enum EgdbKind { KindWhiteKing = 0, KindBlackKing = 1, KindWhiteMan = 2, KindBlackMan = 3 };
struct SquareLists {
    int count[4];                 // wk, bk, wm, bm
    int square[4][kEgdbMaxOfKind];  // squares 0..31
};

// True when the lists form a position the index is defined for: 0..6 pieces
// of each kind with at most 6 in all, squares in 0..31, no square used twice,
// no white man on 0..3 and no black man on 28..31.
bool SquareListsIndexable(const SquareLists& lists);

// Index of the position in its split's table (side to move = white). The
// lists must be indexable.
int32_t PositionIndexOfSquares(const SquareLists& lists);
// Index of the same position turned round (square s becomes 31 - s) with its
// colours swapped: the position's index in the twin split's table when the
// other side (black) is to move. Black men must not stand on 28..31 and white
// men not on 0..3.
int32_t MirroredPositionIndexOfSquares(const SquareLists& lists);
// The lists turned round and with the colours swapped (black becomes the side
// to move).
SquareLists MirrorSquareLists(const SquareLists& lists);

// Decodes an index of split (wk, bk, wm, bm) back into squares, each kind in
// ascending order. False (lists still filled) when the index names a
// placement with a white man and a black man on one square, which no legal
// position has. index must lie in 0..P-1.
bool SquareListsOfIndex(int wk, int bk, int wm, int bm, uint32_t index, SquareLists* out);

// P, the number of index values of a split:
// C(28, wm) * C(28, bm) * C(32 - M, wk) * C(32 - M - wk, bk), M = wm + bm.
uint32_t TableSize(int wk, int bk, int wm, int bm);
// The file's and the in-memory table's length in bytes: ceil(P / 4).
uint32_t TableBytes(int wk, int bk, int wm, int bm);
// The DatabaseTable slot of a split: wk * 216 + bk * 36 + wm * 6 + bm.
inline int DbSlot(int wk, int bk, int wm, int bm) { return wk * 216 + bk * 36 + wm * 6 + bm; }

// The file name of a split: five digits N, wk, bk, wm, bm, a dot and the
// extension (for example 41102.ped). out must hold 6 + strlen(ext) + 1 bytes;
// 16 bytes suffice for every extension in use.
void MakeDbFileName(char* out, int wk, int bk, int wm, int bm, const char* extension);

// The 2-bit value of index x: bits 2 * (x mod 4) and 2 * (x mod 4) + 1 of
// byte x / 4.
inline int GetDbValue(const uint8_t* table, uint32_t index) {
    return (table[index >> 2] >> ((index & 3) * 2)) & 3;
}
inline void SetDbValue(uint8_t* table, uint32_t index, int value) {
    uint8_t& b = table[index >> 2];
    const int shift = (index & 3) * 2;
    b = static_cast<uint8_t>((b & ~(3 << shift)) | (value << shift));
}
