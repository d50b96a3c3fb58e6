// Quintarr's board: 64-bit square sets, a1 = bit 0, b1 = bit 1, ..., h8 =
// bit 63 (bit n is row n / 8 and column n % 8, counted from White's lower left
// corner). Only the 32 dark squares (row + column even) ever hold a piece.
//
// Directions are bit distances: NW +7, NE +9, SW -9, SE -7. White men move
// NW and NE, black men SW and SE.
#pragma once

#include <stdint.h>

#include <array>

namespace quintarr {

typedef uint64_t Mask;

// The engine's one position form, and the element of every move list.
struct Position {
    Mask white;  // white men and kings
    Mask black;  // black men and kings
    Mask kings;  // kings of both colours
    uint64_t key;
};
static_assert(sizeof(Position) == 32);

inline bool operator==(const Position& a, const Position& b) {
    return a.white == b.white && a.black == b.black && a.kings == b.kings && a.key == b.key;
}

enum Side : int { kWhite = 1, kBlack = 2 };

enum Direction : int { kNW = 0, kNE = 1, kSW = 2, kSE = 3 };
constexpr int kDirectionShift[4] = {7, 9, -9, -7};

constexpr Mask kDarkSquares = 0xAA55AA55AA55AA55ull;
constexpr Mask kRow1 = 0x00000000000000FFull;
constexpr Mask kRow8 = 0xFF00000000000000ull;

// Shifts a whole set one step in a direction (no edge check: callers mask
// out the squares from which the step would leave the board).
constexpr Mask Shift(Mask x, int shift) { return shift > 0 ? x << shift : x >> -shift; }
constexpr Mask Step(Mask x, int direction) { return Shift(x, kDirectionShift[direction]); }

// ---- Fixed tables (derived in code, read-only) --------------------------------

struct BoardTables {
    Mask squareBits[64];         // the single bit of a dark square, 0 for a light one
    Mask stringSquareBits[32];   // the squares of a PositionString: b8, d8, ..., g1
    Mask rayMasks[4][64];        // every square reached by repeated steps, own square excluded
    Mask stepEdgeMasks[4];       // squares from which one step leaves the board
    Mask jumpEdgeMasks[4];       // squares from which a two-step jump leaves the board
    Mask turnMasks[4][64];       // where a king landing after a capture may turn
    char squareNames[64][3];     // "a1" ... "h8", two blanks for a light square
    uint8_t bitIndexTable[64];   // for BitIndex
};

extern const BoardTables kTables;

// ---- Keys --------------------------------------------------------------------------

// Four tables of 64 keys: white men, white kings, black men, black kings.
enum KeyTable : int { kWhiteMenKeys = 0, kWhiteKingKeys = 1, kBlackMenKeys = 2, kBlackKingKeys = 3 };
extern uint64_t SquareKeys[4][64];
extern uint64_t SideKey;

// Draws the keys from the shared generator: 512 draws for SquareKeys in memory
// order (low half first), then two for SideKey. The generator is seeded on its
// first use in the loaded library, so every load draws the same keys; a
// second call continues the sequence.
void InitTables();

// ---- Bit operations ---------------------------------------------------------------

constexpr Mask LowestBit(Mask x) { return x & (~x + 1); }

// Index 0..63 of a mask holding exactly one bit; 0 for an empty mask.
inline int BitIndex(Mask x) {
    const Mask y = x - 1;
    const uint32_t folded = static_cast<uint32_t>(y) ^ static_cast<uint32_t>(y >> 32);
    return kTables.bitIndexTable[(folded * 0x78291ACFu) >> 26];
}

// The highest set bit of x (0 stays 0).
inline void KeepHighestBit(Mask* x) {
    Mask last = *x;
    for (Mask m = *x; m; m &= m - 1) last = m;
    *x = last;
}
inline Mask HighestBit(Mask x) {
    KeepHighestBit(&x);
    return x;
}

// The nearest square of a set along a ray running in a direction: the lowest
// bit going up (NW, NE), the highest going down (SW, SE).
inline Mask NearestOnRay(Mask x, int direction) { return direction <= kNE ? LowestBit(x) : HighestBit(x); }

inline int PopCount(Mask x) { return __builtin_popcountll(x); }

// The square bit of a name such as "c3"; 0 for a light square or a bad name.
Mask SquareFromName(const char* name);

// The key of a position computed from scratch (no side key).
uint64_t PieceKey(const Position& p);

}  // namespace quintarr

namespace quintarr {

enum { kPositionTextChars = 33 };  // 32 squares and the side letter

// Reads a PositionString, never past its NUL nor past its 33rd character:
// 'w' white man, 'W' white king, 'b' black man, 'B' black king, anything else
// an empty square (a text that ends early leaves the rest empty). The side
// letter at index 32 gives White to move for 'w' or 'W' and Black for anything
// else. The key holds the pieces, and SideKey when Black is to move, so the
// same pieces with the other side to move never share a key. False (and
// nothing written) for a null text.
bool ParsePositionString(const char* text, Position* p, int* sideToMove);

// The PositionString of a position (out holds 34 bytes).
void WritePositionString(const Position& p, int sideToMove, char* out);

}  // namespace quintarr
