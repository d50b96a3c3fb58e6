/*
 * Scores the current position statically for the search, from the side to move's view. A man
 * counts 400 and a king 1000 plus a square bonus. With fewer than five pieces and no database
 * bound, listed king endings score 0 at once. Below five pieces only material counts. Otherwise
 * advancement, centre men, the back-rank guard pattern and wing balance are weighted by a phase
 * taken from the piece count, and in the first two phases fixed square patterns add small bonuses.
 */
#include "evaluate.h"

#include "board.h"
#include "database.h"

namespace sov {

// By square index 0..31 (b8, d8, f8, h8, a7, ... g1).
const int8_t KingBonusBySquare[32] = {
    20, 0,  10, 30,  // b8 d8 f8 h8
    20, 20, 10, 30,  // a7 c7 e7 g7
    20, 20, 30, 10,  // b6 d6 f6 h6
    0,  20, 30, 10,  // a5 c5 e5 g5
    10, 30, 20, 0,   // b4 d4 f4 h4
    10, 30, 20, 20,  // a3 c3 e3 g3
    30, 10, 20, 20,  // b2 d2 f2 h2
    30, 10, 0,  20,  // a1 c1 e1 g1
};

namespace {

enum Square {
    b8 = 0, d8, f8, h8, a7, c7, e7, g7, b6, d6, f6, h6, a5, c5, e5, g5,
    b4, d4, f4, h4, a3, c3, e3, g3, b2, d2, f2, h2, a1, c1, e1, g1
};

// This is indexed by the 4-bit back-rank pattern built below. For example, c1 and e1 alone give
// index 6, worth 6; all four squares give 15, worth 16; an empty back rank gives 0, worth -8.
const int kBackRankValue[16] = {-8, -1, 1, 0, 4, 1, 6, 1, 1, 0, 0, 0, 5, 6, 8, 16};
// Weights by phase: advancement, centre, back rank, wing balance.
const int kAdvanceWeight[3] = {-1, 1, 2};
const int kCentreWeight[3] = {-1, 2, 4};
const int kBackWeight[3] = {4, 2, 1};
const int kWingWeight[3] = {3, 4, 2};

inline int Row(int index) { return index / 4; }  // 0 on rank 8 .. 7 on rank 1
// Even rows (ranks 8, 6, 4, 2) start on file b, so index 0 is file 1 and index 4 (a7) is file 0.
// Queenside means files a to d.
inline int File(int index) { return Row(index) % 2 == 0 ? 2 * (index % 4) + 1 : 2 * (index % 4); }
inline bool Queenside(int index) { return File(index) <= 3; }
inline bool IsCentre(int index) {
    return index == d6 || index == f6 || index == c5 || index == e5 || index == d4 || index == f4 || index == c3 ||
           index == e3;
}
inline bool OnLongDiagonal(int index) {
    return index == a1 || index == b2 || index == c3 || index == d4 || index == e5 || index == f6 || index == g7 ||
           index == h8;
}
inline int At(int index) { return Board[IndexToCell(index)]; }

// The result is positive only for a kingside surplus: 5 kingside and 3 queenside give 2, while 3
// and 5 give -8, minus the total.
int WingTerm(int queenside, int kingside) {
    return kingside - queenside > 0 ? kingside - queenside : -(queenside + kingside);
}

}  // namespace

// occupied holds the count, then the occupied cells.
int32_t Evaluate(const uint8_t* occupied) {
    const int n = occupied[0];
    const int sign = SideColour == kWhite ? 1 : -1;

    if (n < 5 && !SoveliandaDb) {
        const int wk = static_cast<int>(PieceCounts[kWhiteKing]);
        const int bk = static_cast<int>(PieceCounts[kBlackKing]);
        const int W = static_cast<int>(PieceCounts[kWhiteMan]) + wk;
        const int B = static_cast<int>(PieceCounts[kBlackMan]) + bk;
        bool whiteMain = false, blackMain = false;
        for (int k = 1; k <= n; ++k) {
            const int index = CellToIndex(occupied[k]);
            if (!OnLongDiagonal(index)) continue;
            if (Board[occupied[k]] == kWhiteKing) whiteMain = true;
            if (Board[occupied[k]] == kBlackKing) blackMain = true;
        }
        if (wk > 0 || bk > 0) {
            // For example, three white pieces against a lone black king on the a1-h8 diagonal give
            // bk 1, W 3 and B 1, which scores 0.
            if (bk == 1 && blackMain && W < 4 && W > B) return 0;
            if (wk == 1 && whiteMain && B < 4 && B > W) return 0;
            // For example, two white pieces against one black king with no white king on the
            // diagonal: 2 < 3 and 2 > 1, so 0.
            if (bk > 0 && W < bk + 2 && W > B && !whiteMain) return 0;
            if (wk > 0 && B < wk + 2 && B > W && !blackMain) return 0;
            // Kings-only endings of 2 v 2 and 2 v 1 kings count as draws, as do 1 v 2 and any
            // three pieces with a king on each side.
            if ((wk == 2 && bk == 2 && n == 4) || (wk == 2 && bk == 1 && n == 3)) return 0;
            if ((wk == 1 && bk == 2 && n == 3) || (wk == 1 && bk == 1 && n < 4)) return 0;
        }
    }

    int material = 0, adv = 0, centre = 0;
    int whiteQueen = 0, whiteKing = 0, blackQueen = 0, blackKing = 0;
    for (int k = 1; k <= n; ++k) {
        const int index = CellToIndex(occupied[k]);
        const int row = Row(index);
        switch (Board[occupied[k]]) {
            case kWhiteMan:
                material += 400;
                // White men count rows advanced from rank 1 and Black men rows from rank 8, both
                // with White positive.
                adv += 7 - row;
                (Queenside(index) ? whiteQueen : whiteKing) += 1;
                if (IsCentre(index)) centre += 7 - row;
                break;
            case kBlackMan:
                material -= 400;
                adv -= row;
                (Queenside(index) ? blackQueen : blackKing) += 1;
                if (IsCentre(index)) centre -= row;
                break;
            case kWhiteKing: material += 1000 + KingBonusBySquare[index]; break;
            case kBlackKing: material -= 1000 + KingBonusBySquare[index]; break;
            default: break;
        }
    }
    // Below five pieces the positional terms are skipped.
    if (n < 5) return sign * material;

    // 18 or more pieces give phase 0, 9 to 17 give phase 1, and fewer give phase 2. For example,
    // 12 pieces give weights of 1 for advancement, 2 for centre, 2 for back rank and 4 for wings.
    const int phase = n >= 18 ? 0 : n >= 9 ? 1 : 2;
    const int whitePattern = (At(g1) == kWhiteMan ? 8 : 0) | (At(e1) == kWhiteMan ? 4 : 0) |
                             (At(c1) == kWhiteMan ? 2 : 0) | (At(a1) == kWhiteMan ? 1 : 0);
    // Black's squares are White's turned by 180 degrees, so one table serves both sides.
    const int blackPattern = (At(b8) == kBlackMan ? 8 : 0) | (At(d8) == kBlackMan ? 4 : 0) |
                             (At(f8) == kBlackMan ? 2 : 0) | (At(h8) == kBlackMan ? 1 : 0);
    const int back = kBackRankValue[whitePattern] - kBackRankValue[blackPattern];
    const int fw = WingTerm(whiteQueen, whiteKing);
    const int fb = WingTerm(blackQueen, blackKing);
    // White's wing term counts against White and Black's in White's favour.
    int s = material + kBackWeight[phase] * back + kCentreWeight[phase] * centre + kAdvanceWeight[phase] * adv -
            kWingWeight[phase] * fw + kWingWeight[phase] * fb;

    if (phase < 2) {
        // Each white term has a black twin on the turned squares with the opposite sign: h2+g1
        // with a7+b8, f6 with c3, d6 with e3, and b2 with g7. c5 with f4 is its own twin.
        if (At(h2) == kWhiteMan && At(g1) == kWhiteMan) s += 7;
        if (At(a7) == kBlackMan && At(b8) == kBlackMan) s -= 7;
        if (At(f6) == kWhiteMan) s += 15;
        if (At(d6) == kWhiteMan) s += 13;
        if (At(c3) == kBlackMan) s -= 15;
        if (At(e3) == kBlackMan) s -= 13;
        if (At(c5) == kWhiteMan && At(f4) == kWhiteMan)
            s += 5;
        else if (At(c5) == kBlackMan && At(f4) == kBlackMan)
            s -= 5;
        if (At(b2) == kWhiteMan) s -= 5;
        if (At(g7) == kBlackMan) s += 5;
    }
    // s is from White's view, so with Black to move a score of 400 returns -400.
    return sign * s;
}

}  // namespace sov
