// Evaluation: material with the trade and king terms, the ending rules and
// tables, and the middle-game patterns.
#include "evaluate.h"

#include <stdlib.h>

namespace tradox {

namespace {

// Builds a cell table from eight rows of four values, row 8 first, each row
// in cell order (h, f, d, b on even rows; g, e, c, a on odd rows).
struct CellTable {
    // Cells that no row fills keep 0. These are indices 0 to 4, the gap cells 9, 18, 27 and 36,
    // and every index past 40.
    int v[kCells] = {};
    constexpr CellTable(const int (&rows)[8][4]) {
        // Row r begins at start[r]. The starts rise by 5 and 4 in turn, so rows 8, 6, 4 and 2
        // begin at 5, 14, 23 and 32, and rows 7, 5, 3 and 1 begin at 10, 19, 28 and 37. For
        // example, rows[2][1] lands in cell 15.
        const int start[8] = {5, 10, 14, 19, 23, 28, 32, 37};
        for (int r = 0; r < 8; ++r)
            for (int i = 0; i < 4; ++i) v[start[r] + i] = rows[r][i];
    }
};

constexpr int kKingRows[8][4] = {{2, 1, 0, 2}, {2, 1, 2, 2}, {1, 2, 3, 2}, {1, 3, 3, 0},
                                 {0, 3, 3, 1}, {2, 3, 2, 1}, {2, 2, 1, 2}, {2, 0, 1, 2}};
constexpr int kWhiteManRows[8][4] = {{0, 0, 0, 0}, {12, 12, 12, 4}, {4, 10, 10, 10}, {8, 8, 8, 8},
                                     {6, 6, 6, 6}, {4, 4, 4, 4},     {2, 2, 2, 2},    {0, 0, 0, 0}};
constexpr int kBlackManRows[8][4] = {{0, 0, 0, 0}, {2, 2, 2, 2}, {4, 4, 4, 4},     {6, 6, 6, 6},
                                     {8, 8, 8, 8}, {10, 10, 10, 4}, {4, 12, 12, 12}, {0, 0, 0, 0}};
// Middle-game column parity on rows 7 to 2; rows 8 and 1 hold 0.
constexpr int kColumnRows[8][4] = {{0, 0, 0, 0},  {4, 4, 4, 0},  {0, -4, -4, -4}, {4, 4, 4, 0},
                                   {0, -4, -4, -4}, {4, 4, 4, 0}, {0, -4, -4, -4}, {0, 0, 0, 0}};
constexpr int kEndingParityRows[8][4] = {{0, 0, 0, 0},  {2, 2, 2, 0},  {0, -2, -2, -2}, {2, 2, 2, 0},
                                         {0, -2, -2, -2}, {2, 2, 2, 0}, {0, -2, -2, -2}, {0, 0, 0, 0}};

// These are built at compile time because the constructor is constexpr. Evaluate reads them
// directly by cell index.
constexpr CellTable kEndingKing(kKingRows);
constexpr CellTable kEndingWhiteMan(kWhiteManRows);
constexpr CellTable kEndingBlackMan(kBlackManRows);
constexpr CellTable kColumn(kColumnRows);
constexpr CellTable kEndingParity(kEndingParityRows);

// The scan in EndingMaterial walks these cells in this order, from H8 down to A1.
const int kLongDiagonal[8] = {H8, G7, F6, E5, D4, C3, B2, A1};
// The two flanks of twelve cells each. Evaluate counts men and kings on them through
// PackedManCount.
const int kRightFlank[12] = {H8, F8, G7, H6, F6, G5, H4, F4, G3, H2, F2, G1};
const int kLeftFlank[12] = {B8, C7, A7, B6, C5, A5, B4, C3, A3, B2, C1, A1};

// Packs four counters into one int, one per nibble: white men in bits 0-3, white kings in 4-7,
// black men in 8-11 and black kings in 12-15. Twelve cells can add at most 12 to a nibble, so
// summing over one flank never carries into the next counter.
int PackedManCount(int code) {
    switch (code) {
        case kWhiteMan: return 1;
        case kBlackMan: return 256;
        case kWhiteKing: return 16;
        case kBlackKing: return 4096;
        default: return 0;
    }
}

struct Counts {
    // W and B are each side's men plus kings, and total is W plus B.
    int wm, wk, bm, bk, W, B, total;
};

// Reads the global gPieceCounts, so those counts must match the board being evaluated.
Counts ReadCounts() {
    Counts c;
    c.wm = gPieceCounts[kWhiteMan];
    c.wk = gPieceCounts[kWhiteKing];
    c.bm = gPieceCounts[kBlackMan];
    c.bk = gPieceCounts[kBlackKing];
    c.W = c.wm + c.wk;
    c.B = c.bm + c.bk;
    c.total = c.W + c.B;
    return c;
}

// Step 1: a side without pieces. True when it decided.
bool NoPieces(const Counts& c, int side, int& result) {
    if (c.B == 0) {
        // Black has nothing left, so White has won. At gSearchPly 6, White to move gets 9994 and
        // Black to move gets -9994. A win found nearer the root scores higher.
        result = side == kWhite ? 10000 - gSearchPly : gSearchPly - 10000;
        return true;
    }
    if (c.W == 0) {
        result = side == kWhite ? gSearchPly - 10000 : 10000 - gSearchPly;
        return true;
    }
    return false;
}

// The material value of phases 0 and 1 from Black's view, before tempo.
int MiddleMaterial(const Counts& c) {
    // Here a king is worth 250 and a man 100. The value is always Black's material minus White's.
    const int black = c.bm * 100 + c.bk * 250, white = c.wm * 100 + c.wk * 250;
    const int m = black - white;
    // The trade term adds 200 times the lead divided by all material, so a lead grows as pieces
    // come off. For example, 8 black men against 7 white gives 100 + 100*200/1500 = 113.
    int h = m + m * 200 / (black + white);
    if (c.bk != c.wk) {
        // Only one side has kings here. That side gets 200 more, unless it is more than two men
        // behind.
        if (c.wk == 0 && c.bm >= c.wm - 2) h += 200;
        else if (c.bk == 0 && c.wm >= c.bm - 2) h -= 200;
    }
    // A side that is behind but owns a king loses only three quarters of the margin; for example,
    // h = 200 against a White that has a king becomes 150.
    if (c.bk > 0 && h < 0) h = (3 * h) >> 2;
    if (c.wk > 0 && h > 0) h = (3 * h) >> 2;
    return h;
}

// The ending's material value from Black's view with its draw rules; true
// when the position is a draw.
bool EndingMaterial(const Board& b, const Counts& c, int& g) {
    // In the ending a king counts 300 and a man 100.
    g = c.bm * 100 + c.bk * 300 - (c.wm * 100 + c.wk * 300);
    // A side that is behind but holds kings is drawn when the leader has fewer than its king count
    // plus two pieces. For example, one black king trailing against two white pieces (W = 2 < 3)
    // returns a draw.
    if ((c.bk > 0 && c.W < c.bk + 2 && g < 0) || (c.wk > 0 && c.B < c.wk + 2 && g > 0)) return true;
    bool whiteKingOnDiagonal = false, blackKingOnDiagonal = false;
    // A king flag survives only if no man stands anywhere on the long diagonal. The first man
    // found clears both flags and ends the scan.
    for (int cell : kLongDiagonal) {
        const int v = b.cell[cell];
        if (v & kManBit) {
            whiteKingOnDiagonal = blackKingOnDiagonal = false;
            break;
        }
        if (v == kWhiteKing) whiteKingOnDiagonal = true;
        if (v == kBlackKing) blackKingOnDiagonal = true;
    }
    // A lone man facing four or more pieces raises the margin by half. For example, -400 becomes
    // -600.
    if ((c.W == 1 && c.wm == 1 && c.B >= 4) || (c.B == 1 && c.bm == 1 && c.W >= 4)) g += g >> 1;
    // The lead is halved when the trailing side has a king.
    if (c.bk > 0 && g < 0) g >>= 1;
    if (c.wk > 0 && g > 0) g >>= 1;
    // A single black king holding the long diagonal alone draws against at most three white
    // pieces, when Black has at most two pieces or the lead is under 500. The next line is the
    // same rule for White.
    if (c.bk == 1 && blackKingOnDiagonal && !whiteKingOnDiagonal && c.W <= 3 && (c.B <= 2 || g < 500)) return true;
    if (c.wk == 1 && whiteKingOnDiagonal && !blackKingOnDiagonal && c.B <= 3 && (c.W <= 2 || g > -500)) return true;
    return false;
}

}  // namespace

// Copies the constexpr tables into plain extern arrays of kCells entries, one V(i) for each index
// from 0 to 45.
const int kEndingParityTable[kCells] = {
#define V(i) kEndingParity.v[i]
    V(0),  V(1),  V(2),  V(3),  V(4),  V(5),  V(6),  V(7),  V(8),  V(9),  V(10), V(11),
    V(12), V(13), V(14), V(15), V(16), V(17), V(18), V(19), V(20), V(21), V(22), V(23),
    V(24), V(25), V(26), V(27), V(28), V(29), V(30), V(31), V(32), V(33), V(34), V(35),
    V(36), V(37), V(38), V(39), V(40), V(41), V(42), V(43), V(44), V(45)
#undef V
};
const int kColumnParityTable[kCells] = {
#define V(i) kColumn.v[i]
    V(0),  V(1),  V(2),  V(3),  V(4),  V(5),  V(6),  V(7),  V(8),  V(9),  V(10), V(11),
    V(12), V(13), V(14), V(15), V(16), V(17), V(18), V(19), V(20), V(21), V(22), V(23),
    V(24), V(25), V(26), V(27), V(28), V(29), V(30), V(31), V(32), V(33), V(34), V(35),
    V(36), V(37), V(38), V(39), V(40), V(41), V(42), V(43), V(44), V(45)
#undef V
};
// Indexed by the five-bit back-row patterns that Evaluate builds, so it holds 32 entries, from 0
// to 31.
const int kBackRankTable[32] = {0, -1, 1, 0, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 8, 7,
                                1, 0,  1, 0, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 8, 7};

// Uses only material and the ending draw rules, with no patterns. AlphaBeta uses it for its
// pruning and reduction tests.
int EvaluateMaterial(const Board& b, int side) {
    const Counts c = ReadCounts();
    int result;
    if (NoPieces(c, side, result)) return result;
    // Nine or more pieces are valued as middle game with a tempo of 2. Eight or fewer use the
    // ending rules with a tempo of 1.
    if (c.total >= 9) {
        const int h = MiddleMaterial(c);
        return side == kBlack ? h + 2 : 2 - h;
    }
    int g;
    if (EndingMaterial(b, c, g)) return 0;
    return side == kBlack ? g + 1 : 1 - g;
}

// When noLazy is false, a middle-game position whose material lies 64 or more outside the
// alpha-beta window returns that material at once.
int Evaluate(const Board& b, int side, int alpha, int beta, bool noLazy) {
    const Counts c = ReadCounts();
    int result;
    if (NoPieces(c, side, result)) return result;
    const int* cell = b.cell;
    auto black = [cell](int s) { return (cell[s] & kBlack) != 0; };
    auto white = [cell](int s) { return (cell[s] & kWhite) != 0; };
    auto empty = [cell](int s) { return cell[s] == kEmpty; };
    auto occupied = [cell](int s) { return cell[s] != kEmpty; };

    // The ending has eight pieces or fewer. The value starts from EndingMaterial and then adds the
    // cell tables and the parity terms.
    if (c.total <= 8) {
        int x;
        if (EndingMaterial(b, c, x)) return 0;
        int sB = 0, sW = 0;
        for (int s = 5; s <= 40; ++s) {
            switch (cell[s]) {
                case kBlackMan: x += kEndingBlackMan.v[s]; sB += kEndingParity.v[s]; break;
                case kWhiteMan: x -= kEndingWhiteMan.v[s]; sW += kEndingParity.v[s]; break;
                case kBlackKing: x += kEndingKing.v[s]; break;
                case kWhiteKing: x -= kEndingKing.v[s]; break;
                default: break;
            }
        }
        // A nonzero parity sum adds abs(sum) - 2 for White and subtracts it for Black. For
        // example, sW = 6 gives +4, and sB = 2 gives 0.
        if (sW != 0) x += abs(sW) - 2;
        if (sB != 0) x += 2 - abs(sB);
        // Only men are left and both sides have equal numbers, so the count of occupied cells in
        // the four-row set picked by the side to move decides a bonus.
        if (c.wk == 0 && c.bk == 0 && c.bm == c.wm) {
            // The bonus shrinks as men come off. For example, 1 man each gives 44/6 = 7, and 3
            // each gives 36/6 = 6.
            const int v = (48 - 4 * c.bm) / 6;
            // Black's set: the even rows' cells; White's: the odd rows'.
            static const int kEvenRows[4] = {5, 14, 23, 32};
            static const int kOddRows[4] = {10, 19, 28, 37};
            const int* rows = side == kBlack ? kEvenRows : kOddRows;
            int count = 0;
            for (int r = 0; r < 4; ++r)
                for (int i = 0; i < 4; ++i) count += occupied(rows[r] + i) ? 1 : 0;
            const bool odd = (count & 1) != 0;
            // An odd count adds v for Black to move. For White to move the signs flip, since x
            // stays on Black's side.
            if (side == kBlack) x += odd ? v : -v;
            else x += odd ? -v : v;
        }
        return side == kBlack ? x + 1 : 1 - x;
    }

    // Phase 0 means more than 19 pieces. Several terms below are scaled or swapped in that phase.
    const bool phase0 = c.total > 19;
    const int j = MiddleMaterial(c);
    if (!noLazy) {
        const int r = side == kBlack ? j : -j;
        // r is the material from the side to move's view. Returning it without the patterns saves
        // the full scan when the patterns are treated as unable to bring the score back into the
        // window.
        if (r - 64 >= beta || alpha >= r + 64) return r;
    }
    int x = j;
    auto man = [cell](int s) { return (cell[s] & kManBit) != 0; };
    // Bits 1, 2, 4 and 8 mark a man of either colour on H8, F8, D8 and B8. Bit 16 marks a black
    // man on A7. The white pattern mirrors this on row 1 and H2.
    const int blackPattern = (man(H8) ? 1 : 0) | (man(F8) ? 2 : 0) | (man(D8) ? 4 : 0) | (man(B8) ? 8 : 0) |
                             (cell[A7] == kBlackMan ? 16 : 0);
    const int whitePattern = (man(A1) ? 1 : 0) | (man(C1) ? 2 : 0) | (man(E1) ? 4 : 0) | (man(G1) ? 8 : 0) |
                             (cell[H2] == kWhiteMan ? 16 : 0);
    // The difference of the two table entries is tripled in phase 0.
    x += (kBackRankTable[blackPattern] - kBackRankTable[whitePattern]) * (phase0 ? 3 : 1);

    // Flank balance.
    if (c.bm == c.wm) {
        // This flank balance runs only when both sides have equal numbers of men. Kings are added
        // too, but only the men nibbles are read.
        int right = 0, left = 0;
        for (int s : kRightFlank) right += PackedManCount(cell[s]);
        for (int s : kLeftFlank) left += PackedManCount(cell[s]);
        // The men counts are unpacked from the packed sums, nibble 0 for White and nibble 2 for
        // Black.
        const int wR = right & 15, bR = (right >> 8) & 15, wL = left & 15, bL = (left >> 8) & 15;
        if (wR == 0) x += 10;
        if (bR == 0) x -= 10;
        if (wL == 0) x += 10;
        if (bL == 0) x -= 10;
        // A gap of two or more men between one side's flanks costs that side 2 per man. For
        // example, bR = 4 and bL = 1 give -6.
        if (abs(bR - bL) >= 2) x -= 2 * abs(bR - bL);
        if (abs(wR - wL) >= 2) x += 2 * abs(wR - wL);
        // If every black man stands on the two flanks, with none in between, Black loses 4. The
        // next line gives White the same penalty.
        if (bR + bL == c.bm) x -= 4;
        if (wR + wL == c.wm) x += 4;
    }

    // +1 for Black on `s`, -1 when `s` is empty (else 0).
    auto blackOrEmpty = [&](int s) { return black(s) ? 1 : (empty(s) ? -1 : 0); };
    // -1 for White on `s`, +1 when `s` is empty (else 0).
    auto whiteOrEmpty = [&](int s) { return white(s) ? -1 : (empty(s) ? 1 : 0); };

    // 1. The corners.
    if (empty(H8) && empty(G7)) x += occupied(F8) ? 8 : 3;
    // Mirrors the H8 corner for White, with the sign reversed.
    if (empty(A1) && empty(B2)) x -= occupied(C1) ? 8 : 3;
    // 2.
    if (black(C5)) {
        // Holding C5 adds 1. Each backing man on D6 or B6 then adds +1 when the square behind it
        // is black and -1 when it is empty.
        x += 1;
        if (black(D6)) x += blackOrEmpty(E7);
        if (black(B6)) x += blackOrEmpty(A7);
    }
    // 3.
    if (black(E5)) {
        x += 1;
        if (black(F6)) x += blackOrEmpty(G7);
        if (black(D6)) x += blackOrEmpty(C7);
    }
    // 4.
    if (black(D6)) {
        // Traced: a black piece on E7 and on F8 gives 2. A black piece on E7 with a white piece on
        // F8 gives 1. A black piece on E7 with F8 empty gives 0. No black piece on E7 gives 1.
        x += black(E7) ? (black(F8) ? 2 : (white(F8) ? 1 : 0)) : 1;
        if (black(C7)) x += blackOrEmpty(B8);
    }
    // 5. Centre-right for Black.
    if (cell[F4] == kBlackMan && empty(G3) && empty(E3) && empty(C1)) {
        int v = 2;
        // Traced: black G5 and H6 give 3. Black G5 with H6 white give 2. Black G5 with H6 empty
        // give 1. Without a black piece on G5 the value stays 2.
        if (black(G5)) v = black(H6) ? 3 : 1 + (occupied(H6) ? 1 : 0);
        x += v;
        if (black(E5)) x += blackOrEmpty(D6);
    }
    if (occupied(E3) && black(E3) && empty(E1)) {
        int v = 2;
        if (black(F4)) v = black(G5) ? 3 : 1 + (occupied(G5) ? 1 : 0);
        x += v;
        if (black(D4)) x += blackOrEmpty(C5);
    }
    // 6.
    if (black(C3) && empty(C1)) {
        x += black(D4) ? (black(E5) ? 3 : 1 + (occupied(E5) ? 1 : 0)) : 2;
        if (black(B4)) x += blackOrEmpty(A5);
    }
    // 7.
    if (white(F4)) {
        // Mirrors the Black patterns for White. A White shape takes the same steps off x that the
        // matching Black shape adds.
        x -= white(G3) ? (white(H2) ? 2 : (black(H2) ? 1 : 0)) : 1;
        if (white(E3)) x += whiteOrEmpty(D2);
    }
    // 8.
    if (white(E3)) {
        x -= white(F2) ? (white(G1) ? 2 : (black(G1) ? 1 : 0)) : 1;
        if (white(D2)) x += whiteOrEmpty(C1);
    }
    // 9.
    if (white(D4)) {
        x -= white(E3) ? (white(F2) ? 2 : (black(F2) ? 1 : 0)) : 1;
        if (white(C3)) x += whiteOrEmpty(B2);
    }
    // 10.
    if (white(F6) && empty(F8)) {
        int v = -2;
        // A white piece on G5 backed by H4 costs Black 3. With G5 white and H4 empty the cost
        // falls to 1, and otherwise it is 2.
        if (white(G5) && white(H4)) v = -3;
        else if (white(G5) && empty(H4)) v = -1;
        x += v;
        if (white(E5)) x += whiteOrEmpty(D4);
    }
    // 11.
    if (white(D6) && empty(D8)) {
        int v = -2;
        if (white(E5) && white(F4)) v = -3;
        else if (white(E5) && empty(F4)) v = -1;
        x += v;
        if (white(C5)) x += whiteOrEmpty(B4);
    }
    // 12.
    if (white(C5) && empty(D6) && empty(B6) && empty(F8)) {
        // A white piece on C5 with no white piece on D4 costs 2. With D4 and E3 both white it
        // costs 3. With D4 white and E3 empty it costs 1, and otherwise 2.
        if (!white(D4)) x -= 2;
        else if (white(E3)) x -= 3;
        else x += -2 + (empty(E3) ? 1 : 0);
        if (white(B4)) x += whiteOrEmpty(A3);
    }
    // 13. Edge men.
    if (black(A7)) x -= 1;
    if (black(A5)) x -= 1;
    if (black(H6)) x -= 1;
    if (black(H4)) x += 1;
    if (black(A3) && empty(C1)) x += 1;
    if (occupied(H2)) x += 1;
    if (white(H4)) x += 1;
    if (white(A3)) x += 1;
    if (white(H6) && empty(F8)) x -= 1;
    if (white(A5)) x -= 1;
    if (white(A7)) x -= 1;
    // 14.
    if (black(D4)) {
        // In phase 0 a black piece on D4 costs 4. Later it scores like the E5 chain.
        if (phase0) x -= 4;
        else x += black(E5) ? (black(F6) ? 2 : (white(F6) ? 1 : 0)) : 1;
        if (black(C5)) x += blackOrEmpty(B6);
    }
    // 15.
    if (white(E5)) {
        if (phase0) {
            x += 4;
        } else {
            int v = -1;
            if (white(F4)) v = white(G3) ? -2 : (black(G3) ? -1 : 0);
            x += v;
        }
        if (white(D4)) x += whiteOrEmpty(C3);
    }

    // Runaway men.
    const int run = phase0 ? 8 : 16;
    for (int s : {H2, F2, D2, B2})
        if (cell[s] == kBlackMan && (cell[s + 4] == kEmpty || cell[s + 5] == kEmpty))
            x += side == kBlack ? 2 * run : run;
    for (int s : {G7, E7, C7, A7})
        if (cell[s] == kWhiteMan && (cell[s - 4] == kEmpty || cell[s - 5] == kEmpty))
            x -= side == kWhite ? 2 * run : run;

    // Middle-game column parity.
    int tW = 0, tB = 0;
    // Only cells 10 to 35, rows 7 to 2, take part. The sums are folded just like the ending
    // parity: for example, tB = 8 gives -6.
    for (int s = 10; s <= 35; ++s) {
        if (cell[s] == kWhiteMan) tW += kColumn.v[s];
        else if (cell[s] == kBlackMan) tB += kColumn.v[s];
    }
    if (tW != 0) x += abs(tW) - 2;
    if (tB != 0) x += 2 - abs(tB);

    // Fixed opening-phase terms, for more than 19 pieces only.
    if (phase0) {
        if (cell[F6] == kBlackMan) x -= 1;
        if (cell[D6] == kBlackMan) x -= 1;
        if (cell[B8] == kBlackMan) x += 5;
        if (cell[C3] == kWhiteMan) x += 1;
        if (cell[E3] == kWhiteMan) x += 1;
        if (cell[G1] == kWhiteMan) x -= 5;
    }
    // The tempo is 2 for the side to move.
    return side == kBlack ? x + 2 : 2 - x;
}

}  // namespace tradox
