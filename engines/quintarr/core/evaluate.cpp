/*
 * Scores a position for one side as that side's total minus the opponent's. Evaluate adds up
 * material and the king diagonal bonuses itself, then adds each side's men patterns from MenTerms.
 * MenTerms only knows White's view, so Black's men are passed through Reverse and the same square
 * tests serve both colours.
 */
#include "evaluate.h"

namespace quintarr {

namespace {

// The compile-time bit of a square name, with no dark-square check; it spells out the pattern
// masks.
constexpr Mask B(const char* name) { return Mask{1} << ((name[1] - '1') * 8 + (name[0] - 'a')); }

// Rows A-F, indexed by the scoring side's own men (0-12).
constexpr int kWeights[6][13] = {
    {0, 4, 4, 4, 3, 3, 3, 3, 2, 2, 2, 2, 1},            // A
    {0, -2, -1, -1, 0, 0, 0, 0, 1, 1, 2, 2, 3},         // B
    {0, -2, -2, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0},     // C
    {0, 3, 3, 3, 3, 3, 2, 2, 1, 1, 0, 0, 0},            // D
    {0, 0, 0, 0, -1, -1, -1, -1, -2, -2, -2, -2, -2},   // E
    {0, 3, 2, 1, 0, 0, -1, -1, -2, -2, -3, -3, -3},     // F
};
// Each weight is kWeights[row][men]; row D with 7 men gives 2.
enum { kRowA, kRowB, kRowC, kRowD, kRowE, kRowF };

constexpr Mask kLongDiagonal = B("a1") | B("b2") | B("c3") | B("d4") | B("e5") | B("f6") | B("g7") | B("h8");
constexpr Mask kShortDiagonals[4] = {
    B("g1") | B("f2") | B("e3") | B("d4") | B("c5") | B("b6") | B("a7"),
    B("h2") | B("g3") | B("f4") | B("e5") | B("d6") | B("c7") | B("b8"),
    B("c1") | B("d2") | B("e3") | B("f4") | B("g5") | B("h6"),
    B("a3") | B("b4") | B("c5") | B("d6") | B("e7") | B("f8"),
};
constexpr Mask kAllDiagonals = kLongDiagonal | kShortDiagonals[0] | kShortDiagonals[1] | kShortDiagonals[2] |
                               kShortDiagonals[3];

// Swaps single bits, then pairs, then nibbles, then bytes, so bit n moves to 63 - n: c3 (18)
// becomes f6 (45), which turns the board through 180 degrees.
Mask Reverse(Mask x) {
    x = ((x >> 1) & 0x5555555555555555ull) | ((x & 0x5555555555555555ull) << 1);
    x = ((x >> 2) & 0x3333333333333333ull) | ((x & 0x3333333333333333ull) << 2);
    x = ((x >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((x & 0x0F0F0F0F0F0F0F0Full) << 4);
    return __builtin_bswap64(x);
}

// The men terms of one side seen from White's side of the board: `men` are
// the side's men, `enemy` the other side's pieces, `occupied` every piece;
// Black's terms are these on the board turned through 180 degrees.
int MenTerms(Mask men, Mask enemy, Mask occupied, int count) {
    // The weight rows end at 12 men; the e1 term uses the count without this limit.
    const int n = count > 12 ? 12 : count;
    auto w = [n](int row) { return kWeights[row][n]; };
    auto empty = [occupied](Mask squares) { return (occupied & squares) == 0; };
    auto full = [occupied](Mask square) { return (occupied & square) != 0; };
    int s = 0;
    if (men & B("a1")) s -= w(kRowA);
    if (men & B("e1")) s += count;
    if (men & B("g1")) s += w(kRowB);
    if (men & B("b2")) s -= w(kRowA);
    if (men & B("h2")) s += w(kRowC);
    if (men & B("f4")) s += empty(B("e5") | B("g5")) ? 5 : 3;
    if (men & B("c5")) s += empty(B("b6") | B("d6")) ? 6 : 4;
    // The fixed 8 applies only when every listed square ahead is empty; otherwise row D's weight
    // for the man count is used.
    if (men & B("b6")) s += empty(B("a7") | B("c7") | B("b8")) ? 8 : w(kRowD);
    if (men & B("d6")) s += empty(B("c7") | B("e7") | B("d8")) ? 8 : w(kRowD);
    if (men & B("f6")) s += empty(B("e7") | B("g7") | B("f8")) ? 8 : w(kRowD);
    if (men & B("h6")) s += empty(B("f6") | B("g7") | B("f8") | B("h8")) ? 10 : w(kRowE);
    // 18 unless an enemy piece holds b8; then row F's weight, which is negative from 6 men on.
    if (men & B("a7")) s += (enemy & B("b8")) ? w(kRowF) : 18;
    // A man one step from crowning: the two squares in front of it.
    struct Seventh {
        Mask man, left, right, leftBelow, rightBelow;
    };
    static constexpr Seventh kSeventh[3] = {
        {B("c7"), B("b8"), B("d8"), B("b6"), B("d6")},
        {B("e7"), B("d8"), B("f8"), B("d6"), B("f6")},
        {B("g7"), B("f8"), B("h8"), B("f6"), B("h6")},
    };
    for (const Seventh& t : kSeventh) {
        if (!(men & t.man)) continue;
        // With an enemy on a front square, 12 needs one front square free, the square below it
        // occupied and the other front square occupied: a white man on e7 with d8 occupied, f8
        // free and f6 occupied scores 12.
        if (!(enemy & (t.left | t.right)))
            s += 20;
        else if ((empty(t.left) && full(t.leftBelow) && full(t.right)) ||
                 (empty(t.right) && full(t.rightBelow) && full(t.left)))
            s += 12;
    }
    return s;
}

}  // namespace

Position TurnAndSwap(const Position& p) {
    return Position{Reverse(p.black), Reverse(p.white), Reverse(p.kings), p.key};
}

int Evaluate(const Position& p, int side) {
    // This returns before any other term is added, so a White win always scores exactly 4600.
    if (!p.black) return side == kWhite ? kWinScore : -kWinScore;
    const Mask whiteKings = p.white & p.kings, blackKings = p.black & p.kings;
    const Mask whiteMen = p.white & ~p.kings, blackMen = p.black & ~p.kings;
    const int nW = PopCount(whiteMen), nB = PopCount(blackMen);
    int white = 100 * nW + 300 * PopCount(whiteKings);
    int black = 100 * nB + 300 * PopCount(blackKings);

    if (p.kings & kAllDiagonals) {
        // The two branches can never both hold, because each needs the other colour absent from
        // the diagonal; in addition, no man of the king's own colour may stand on the long
        // diagonal.
        if ((whiteKings & kLongDiagonal) && !(p.black & kLongDiagonal) && !(whiteMen & kLongDiagonal))
            white += 30;
        else if ((blackKings & kLongDiagonal) && !(p.white & kLongDiagonal) && !(blackMen & kLongDiagonal))
            black += 30;
        for (Mask d : kShortDiagonals) {
            if ((whiteKings & d) && !(p.black & d))
                white += 10;
            else if ((blackKings & d) && !(p.white & d))
                black += 10;
        }
    }

    const Mask occupied = p.white | p.black;
    white += MenTerms(whiteMen, p.black, occupied, nW);
    // Black's men, White's pieces and the occupancy are all reversed together, so the pattern
    // squares line up with Black's direction of play.
    black += MenTerms(Reverse(blackMen), Reverse(p.white), Reverse(occupied), nB);
    return side == kWhite ? white - black : black - white;
}

}  // namespace quintarr
