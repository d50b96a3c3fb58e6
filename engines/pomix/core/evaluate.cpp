// Evaluation: piece-square tables, advancement in endings with few men,
// diagonal control with kings, damping of drawish material, and the
// database answer mixed into the score.
#include "evaluate.h"

#include "board.h"

namespace pomix {

// Stored relaxed by the binding after ProbeEntry; while it is 0 every position with pieces exceeds
// it, so no probe is made.
std::atomic<int> DbPieceLimit{0};
// Published with release after the adapter is bound and read with acquire in ProbeEndgameDatabase,
// so a non-null entry is seen together with the binding's effects.
std::atomic<EdProbe_I_t> ProbeEntry{nullptr};

namespace {

// By square number from each side's own back rank. Squares 28..31 (the
// crowning row) hold no man in play; a set-up can put one there, so they
// repeat the seventh-rank values rather than read past the table.
const uint8_t ManTable[32] = {158, 200, 208, 217, 123, 195, 186, 153, 167, 153, 163, 141, 148, 152, 179, 164,
                              170, 177, 93,  160, 158, 188, 242, 146, 162, 184, 100, 210, 162, 184, 100, 210};
// Indexed by square number from the owner's back rank; black pieces read entry 31 - n, mirroring
// white's table.
const int32_t KingTable[32] = {481, 446, 517, 502, 477, 497, 474, 485, 407, 554, 472, 431, 501, 446, 471, 472,
                               438, 480, 474, 446, 512, 481, 399, 487, 530, 463, 511, 463, 498, 532, 483, 447};
// Used only when no men remain, where it replaces the whole running score.
const int32_t KingsOnlyTable[32] = {500, 504, 500, 508, 500, 504, 508, 508, 504, 500, 512,
                                    508, 504, 508, 512, 500, 500, 512, 508, 504, 508, 512,
                                    500, 504, 508, 508, 504, 500, 508, 500, 504, 500};

// Maps a square onto the 16-wide mailbox with rank 1 at row 2 and file a at column 2, e.g.
// Cell('a', 1) = 2 * 16 + 2 = 34, Cell('h', 8) = 153.
constexpr int Cell(char file, int rank) { return (rank + 1) * 16 + (file - 'a' + 2); }

struct Diagonal {
    int cells[8];
    int length;
};
const Diagonal kLong = {{Cell('a', 1), Cell('b', 2), Cell('c', 3), Cell('d', 4), Cell('e', 5), Cell('f', 6),
                         Cell('g', 7), Cell('h', 8)},
                        8};
const Diagonal kDouble1 = {
    {Cell('g', 1), Cell('f', 2), Cell('e', 3), Cell('d', 4), Cell('c', 5), Cell('b', 6), Cell('a', 7)}, 7};
const Diagonal kDouble2 = {
    {Cell('h', 2), Cell('g', 3), Cell('f', 4), Cell('e', 5), Cell('d', 6), Cell('c', 7), Cell('b', 8)}, 7};
const Diagonal kTriple1 = {{Cell('c', 1), Cell('d', 2), Cell('e', 3), Cell('f', 4), Cell('g', 5), Cell('h', 6)}, 6};
const Diagonal kTriple2 = {{Cell('a', 3), Cell('b', 4), Cell('c', 5), Cell('d', 6), Cell('e', 7), Cell('f', 8)}, 6};

// ORs every cell's code, so the result equals kWhiteKing (11) only when the diagonal holds one or
// more white kings and nothing else; a man or an enemy king adds bits, e.g. 11 | 13 = 15.
int Holder(const Diagonal& d) {
    int bits = 0;
    for (int i = 0; i < d.length; ++i) bits |= Board[d.cells[i]];
    return bits;  // 11: held by white, 13: held by black
}

// A man standing on its own crowning row (possible only from a set-up).
bool ManOnCrowningRow() {
    // Square numbers 0..3 form white's back rank, black's crowning row; 28..31 are white's
    // crowning row.
    for (int n = 0; n < 4; ++n)
        if (Board[SquareIndex[n]] == kBlackMan || Board[SquareIndex[28 + n]] == kWhiteMan) return true;
    return false;
}

}  // namespace

// Floors the quotient even for negative products, then rounds: x = -3, num = 1, den = 2 gives q =
// -2, r = 1, a half with q even, so -2.
int32_t RoundRatio(int64_t x, int64_t num, int64_t den) {
    int64_t v = x * num;
    int64_t q = v / den, r = v % den;
    if (r < 0) {
        r += den;
        q -= 1;
    }
    if (2 * r > den || (2 * r == den && (q & 1))) ++q;
    return static_cast<int32_t>(q);
}

// For black to move the squares are read from the opposite end and coded with ProbeCodeBlack, so
// the probe board is given from the mover's side.
void BuildProbeBoard(uint8_t out[32]) {
    if (SideToMove == 1)
        for (int k = 0; k < 32; ++k) out[k] = ProbeCodeWhite[Board[PositionOrderIndex[k]]];
    else
        for (int k = 0; k < 32; ++k) out[k] = ProbeCodeBlack[Board[PositionOrderIndex[31 - k]]];
}

int32_t ProbeEndgameDatabase() {
    if (WhiteCount + BlackCount > DbPieceLimit.load(std::memory_order_relaxed)) return ResultUnknown;
    const EdProbe_I_t probe = ProbeEntry.load(std::memory_order_acquire);
    if (!probe || ManOnCrowningRow()) return ResultUnknown;
    uint8_t board[32];
    BuildProbeBoard(board);
    return probe(board);
}

int32_t Evaluate() {
    int32_t s = 0;
    int adv = 0, wk = 0, bk = 0;
    for (int n = 0; n < 32; ++n) {
        switch (Board[SquareIndex[n]]) {
            case kWhiteKing: s += KingTable[n]; ++wk; break;
            case kBlackKing: s -= KingTable[31 - n]; ++bk; break;
            // n / 4 is the man's row from white's back rank; a white man on row 5 adds 2, a black
            // man on row 2 adds -2, so adv favours white.
            case kWhiteMan: s += ManTable[n]; adv += n / 4 - 3; break;
            case kBlackMan: s -= ManTable[31 - n]; adv += n / 4 - 4; break;
            default: break;
        }
    }
    const int men = WhiteCount + BlackCount - wk - bk;
    // The advancement weight grows as men vanish: with 2 men each row counts 15.
    if (men <= 4) s += 5 * adv * (5 - men);
    if (wk + bk > 0) {
        const int longHolder = Holder(kLong);
        if (men == 0) {
            const int diff = wk - bk;
            // The database answer is already for the side to move, so this early return skips the
            // flip below; an unknown result scores 0.
            if (diff >= -1 && diff <= 1) {
                const int32_t p = ProbeEndgameDatabase();
                return p == ResultUnknown ? 0 : RoundRatio(p, 1, 2);
            }
            s = 0;
            for (int n = 0; n < 32; ++n) {
                const uint8_t c = Board[SquareIndex[n]];
                if (c == kWhiteKing) s += KingsOnlyTable[n];
                if (c == kBlackKing) s -= KingsOnlyTable[31 - n];
            }
            const int d1 = Holder(kDouble1), d2 = Holder(kDouble2);
            const int t1 = Holder(kTriple1), t2 = Holder(kTriple2);
            if (longHolder == kWhiteKing) s += 200;
            if (longHolder == kBlackKing) s -= 200;
            if (d1 == kWhiteKing && d2 == kWhiteKing) s += 100;
            if (d1 == kBlackKing && d2 == kBlackKing) s -= 100;
            if (t1 == kWhiteKing && t2 == kWhiteKing && longHolder == kWhiteKing) s += 50;
            if (t1 == kBlackKing && t2 == kBlackKing && longHolder == kBlackKing) s -= 50;
            if (wk > BlackCount + 2 || (wk == 3 && BlackCount == 1 && longHolder == kWhiteKing)) s += 1000;
            if (bk > WhiteCount + 2 || (bk == 3 && WhiteCount == 1 && longHolder == kBlackKing)) s -= 1000;
        } else {
            if (longHolder == kWhiteKing) s += 94;
            if (longHolder == kBlackKing) s -= 94;
            const int d1 = Holder(kDouble1), d2 = Holder(kDouble2);
            if (d1 == kWhiteKing && d2 == kWhiteKing) s += 40;
            if (d1 == kBlackKing && d2 == kBlackKing) s -= 40;
        }
        // Damping of endings that are drawish by material.
        if (s > 0 && bk > 0 && WhiteCount < bk + 2) s = 0;
        if (s < 0 && wk > 0 && BlackCount < wk + 2) s = 0;
        if (s > 0 && WhiteCount < 4 && BlackCount == 1 && bk == 1 && longHolder == kBlackKing) s = 0;
        if (s < 0 && BlackCount < 4 && WhiteCount == 1 && wk == 1 && longHolder == kWhiteKing) s = 0;
        // Only positions with kings are scaled to 70 percent.
        s = RoundRatio(s, 7, 10);
    }
    if (SideToMove == 0) s = -s;
    const int32_t p = ProbeEndgameDatabase();
    // A database draw overrides the static score; a win of 10000 adds 5000.
    if (p == 0) return 0;
    if (p != ResultUnknown) s += RoundRatio(p, 1, 2);
    return s;
}

}  // namespace pomix
