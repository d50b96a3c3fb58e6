/*
 * Builds the fixed board tables at compile time, draws the hashing keys at run time, and converts
 * positions to and from 33-character PositionStrings. BuildTables walks the 64 squares to fill in
 * square bits and names, the PositionString order, per-direction edge masks, rays and king turn
 * masks, and the lookup table behind BitIndex. PieceKey and the parser build a position's key from
 * SquareKeys and SideKey, so InitTables must run before any position is parsed or keyed.
 */
#include "bitboard.h"

#include "next_random.h"

namespace quintarr {

namespace {

// A step changes the row by kRowStep[d] and the column by kColStep[d]: NW from c3 (row 2, column
// 2) reaches b4 (row 3, column 1).
constexpr int kRowStep[4] = {1, 1, -1, -1};  // NW, NE, SW, SE
constexpr int kColStep[4] = {-1, 1, -1, 1};

constexpr bool OnBoard(int row, int col) { return row >= 0 && row < 8 && col >= 0 && col < 8; }
// Row plus column even, so a1 (bit 0) is dark and b1 (bit 1) light, matching kDarkSquares.
constexpr bool IsDark(int n) { return (n / 8 + n % 8) % 2 == 0; }
// True when k steps from square n in direction d stay on the board.
constexpr bool Fits(int n, int d, int k) { return OnBoard(n / 8 + k * kRowStep[d], n % 8 + k * kColStep[d]); }

constexpr BoardTables BuildTables() {
    BoardTables t{};
    for (int n = 0; n < 64; ++n) {
        t.squareBits[n] = IsDark(n) ? Mask{1} << n : 0;
        // Bit 18 gives 'a' + 18 % 8 = 'c' and '1' + 18 / 8 = '3', so "c3".
        t.squareNames[n][0] = IsDark(n) ? static_cast<char>('a' + n % 8) : ' ';
        t.squareNames[n][1] = IsDark(n) ? static_cast<char>('1' + n / 8) : ' ';
        t.squareNames[n][2] = 0;
    }
    // PositionString order: rank 8 down to rank 1, files a to h.
    int i = 0;
    for (int row = 7; row >= 0; --row)
        for (int col = 0; col < 8; ++col)
            if (IsDark(row * 8 + col)) t.stringSquareBits[i++] = Mask{1} << (row * 8 + col);
    for (int d = 0; d < 4; ++d) {
        for (int n = 0; n < 64; ++n) {
            if (!IsDark(n)) continue;
            // a1 cannot step NW because the column would be -1, so it joins stepEdgeMasks[kNW];
            // any square whose single step leaves the board also fails a two-step jump, so each
            // jump mask contains the step mask.
            if (!Fits(n, d, 1)) t.stepEdgeMasks[d] |= Mask{1} << n;
            if (!Fits(n, d, 2)) t.jumpEdgeMasks[d] |= Mask{1} << n;
            // k starts at 1, so n itself is left out; from a1 going NE the ray holds b2 through
            // h8.
            for (int k = 1; Fits(n, d, k); ++k)
                t.rayMasks[d][n] |= Mask{1} << ((n / 8 + k * kRowStep[d]) * 8 + n % 8 + k * kColStep[d]);
        }
    }
    // Turn masks: for a square s on which a capture in direction d can land
    // (two squares behind s against d), s and its ray in d, each square kept
    // when a capture in one of the two perpendicular directions fits from it.
    constexpr int kOpposite[4] = {kSE, kSW, kNE, kNW};
    constexpr int kPerpendicular[4][2] = {{kNE, kSW}, {kNW, kSE}, {kNW, kSE}, {kNE, kSW}};
    for (int d = 0; d < 4; ++d) {
        for (int s = 0; s < 64; ++s) {
            if (!IsDark(s) || !Fits(s, kOpposite[d], 2)) continue;
            for (int k = 0; Fits(s, d, k); ++k) {
                const int l = (s / 8 + k * kRowStep[d]) * 8 + s % 8 + k * kColStep[d];
                // k starts at 0, so s is a turn square of its own when a perpendicular jump fits
                // from it.
                if (Fits(l, kPerpendicular[d][0], 2) || Fits(l, kPerpendicular[d][1], 2))
                    t.turnMasks[d][s] |= Mask{1} << l;
            }
        }
    }
    for (int n = 0; n < 64; ++n) {
        // y has the n bits below bit n set; its halves are folded and multiplied, and the top 6
        // bits pick the slot that stores n. BitIndex repeats these steps on x - 1, and an empty
        // mask folds to 0 just as bit 0 does, so both read 0.
        const Mask y = (Mask{1} << n) - 1;
        const uint32_t folded = static_cast<uint32_t>(y) ^ static_cast<uint32_t>(y >> 32);
        t.bitIndexTable[(folded * 0x78291ACFu) >> 26] = static_cast<uint8_t>(n);
    }
    return t;
}

}  // namespace

// constinit makes the tables be built during compilation, so they are ready before any dynamic
// initializer runs.
constinit const BoardTables kTables = BuildTables();

uint64_t SquareKeys[4][64];
uint64_t SideKey;

// A second call replaces every key, so keys already stored in Position.key stop matching PieceKey.
void InitTables() {
    for (auto& table : SquareKeys)
        for (uint64_t& key : table) key = NextRandom64();
    SideKey = NextRandom64();
}

Mask SquareFromName(const char* name) {
    // A name that is out of range is refused before indexing; a light square such as "b1" passes
    // this check but reads a zero entry of squareBits.
    if (!name || name[0] < 'a' || name[0] > 'h' || name[1] < '1' || name[1] > '8') return 0;
    return kTables.squareBits[(name[1] - '1') * 8 + (name[0] - 'a')];
}

uint64_t PieceKey(const Position& p) {
    uint64_t key = 0;
    // Each pass clears the lowest set bit, so every occupied square is keyed once; the table
    // number is 2 for black plus 1 for a king, in KeyTable order, so a black king uses table 3.
    for (Mask m = p.white | p.black; m; m &= m - 1) {
        const Mask bit = LowestBit(m);
        const int table = ((p.black & bit) ? 2 : 0) + ((p.kings & bit) ? 1 : 0);
        key ^= SquareKeys[table][BitIndex(bit)];
    }
    return key;
}

}  // namespace quintarr

namespace quintarr {

bool ParsePositionString(const char* text, Position* p, int* sideToMove) {
    if (!text) return false;
    Position q{0, 0, 0, 0};
    int i = 0;
    // The loop stops at the first NUL, so index 32 is read only when all 32 square characters were
    // present.
    for (; i < 32 && text[i]; ++i) {
        const Mask bit = kTables.stringSquareBits[i];
        switch (text[i]) {
            case 'w': q.white |= bit; break;
            case 'W': q.white |= bit; q.kings |= bit; break;
            case 'b': q.black |= bit; break;
            case 'B': q.black |= bit; q.kings |= bit; break;
            default: break;
        }
    }
    const char sideLetter = i == 32 ? text[32] : 0;
    const int side = (sideLetter == 'w' || sideLetter == 'W') ? kWhite : kBlack;
    q.key = PieceKey(q) ^ (side == kBlack ? SideKey : 0);
    *p = q;
    *sideToMove = side;
    return true;
}

void WritePositionString(const Position& p, int sideToMove, char* out) {
    for (int i = 0; i < 32; ++i) {
        const Mask bit = kTables.stringSquareBits[i];
        char c = '.';
        if (p.white & bit) c = (p.kings & bit) ? 'W' : 'w';
        if (p.black & bit) c = (p.kings & bit) ? 'B' : 'b';
        out[i] = c;
    }
    out[32] = sideToMove == kWhite ? 'w' : 'b';
    out[33] = 0;
}

}  // namespace quintarr
