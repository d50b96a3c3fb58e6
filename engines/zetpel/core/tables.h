// Zetpel's own endgame tables (king against man, man against man, two
// pieces against one) read from ..\ED\Zetpel\, their lookups (straight and
// turned by 180 degrees with the colours swapped) and the small-ending
// evaluators. Every score is from White's point of view.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace zetpel {

enum : int {
    kPairTableSize = 2 * 128 * 128,  // (side << 14) | (cell << 7) | cell
    kE3TableSize = 1 << 19,
    kTableValueLimit = 1000000,      // a stored value of this magnitude or more is a format error
};

// Loaded tables, null while absent.
extern int32_t* tableKingVsMan;
extern int32_t* tableManVsMan;
extern int32_t* tableTwoVsOne;

// The allocation the loaders use: a table of `entries` zeros, or null when
// the memory is not there (tests put a stand-in here).
extern int32_t* (*tableAllocator)(size_t entries);

// Each loader reads its file when the table is not loaded yet; a missing file
// is silent, a damaged one is reported on standard output and dropped.
void LoadTableEK1vs1();
void LoadTableE1vs1();
void LoadTableE3();
// The three, in this order.
void LoadTables();
void FreeTables();

// Index of an E3 entry from its fields.
inline uint32_t E3Index(int side, int king1, int square1, int kingLone, int squareLone, int king2, int square2) {
    return (static_cast<uint32_t>(side) << 18) | (static_cast<uint32_t>(king1) << 17) |
           (static_cast<uint32_t>(square1) << 12) | (static_cast<uint32_t>(kingLone) << 11) |
           (static_cast<uint32_t>(squareLone) << 6) | (static_cast<uint32_t>(king2) << 5) |
           static_cast<uint32_t>(square2);
}

// Table evaluators (side: 1 White to move, 0 Black).
int LookupKingVsMan(int side);
int LookupManVsKing(int side);
int LookupManVsMan(int side);
int LookupTwoVsOne(int side);
int LookupOneVsTwo(int side);

// Small-ending evaluators.
int EvaluateKingVsKing(int side);
int EvaluateTwoKingsVsTwoKings(int side);
int EvaluateThreeMenVsKing(int side);
int EvaluateKingVsThreeMen(int side);

}  // namespace zetpel
