// Endgame table loading, lookups and the small-ending evaluators.
#include "tables.h"

#include <stdio.h>
#include <stdlib.h>

#include <new>

#include "board.h"
#include "platform.h"

namespace zetpel {

int32_t* tableKingVsMan = nullptr;
int32_t* tableManVsMan = nullptr;
int32_t* tableTwoVsOne = nullptr;

namespace {

// Frees the tables when the library is unloaded.
struct TableOwner {
    ~TableOwner() { FreeTables(); }
} tableOwner;

// A table of zeros (a draw for every position the file does not hold), or
// null when the memory is not there.
int32_t* AllocateTable(size_t entries) {
    // new without () leaves int32_t uninitialised, so the loop writes the zeros.
    int32_t* t = new (std::nothrow) int32_t[entries];
    if (t)
        for (size_t i = 0; i < entries; ++i) t[i] = 0;
    return t;
}

}  // namespace

// LoadTable and FreeTables release tables with delete[], so whatever this points to must return
// memory from new[].
int32_t* (*tableAllocator)(size_t entries) = AllocateTable;

namespace {

// Little-endian whatever the host order: bytes 0x10 0x27 0 0 give 10000. A short read, or a
// magnitude of kTableValueLimit or more, returns false.
bool ReadValue(FILE* f, int32_t* value) {
    unsigned char b[4];
    if (fread(b, 1, 4, f) != 4) return false;
    const uint32_t u = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                       static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    *value = static_cast<int32_t>(u);
    return *value > -kTableValueLimit && *value < kTableValueLimit;
}

// The common frame of the three loaders: open, announce, allocate, read each
// value with `store(value)` in file order, close. `store` returns false to
// stop at a value it refuses (never used) and is given each value in order.
template <typename Read>
void LoadTable(int32_t** table, const char* path, const char* name, const char* fileName, size_t entries,
               Read readAll) {
    // A table already loaded is never read again, and a missing file leaves the pointer null
    // without a message.
    if (*table) return;
    FILE* f = fopen(plat::NativePath(path).c_str(), "rb");
    if (!f) return;
    printf("Loading %s ...\n", name);
    int32_t* t = tableAllocator(entries);
    if (!t) {
        printf("Not enough memory for EGT %s\n", name);
        fclose(f);
        fflush(stdout);
        return;
    }
    // On failure the partly filled table is deleted and the pointer stays null, so lookups keep
    // returning 0.
    const bool ok = readAll(f, t);
    fclose(f);
    if (!ok) {
        printf("Error file format %s\n", fileName);
        delete[] t;
        fflush(stdout);
        return;
    }
    *table = t;
    printf("done.\n");
    fflush(stdout);
}

}  // namespace

void LoadTableEK1vs1() {
    LoadTable(&tableKingVsMan, "..\\ED\\Zetpel\\EK1vs1.egt", "EK1vs1", "EK1vs1.egt", kPairTableSize,
              [](FILE* f, int32_t* t) {
                  // 2 * 32 * 28 = 1792 values in file order. Bytes after them are not read. Cells
                  // the file does not cover stay 0.
                  for (int side = 0; side < 2; ++side)
                      for (int king = 0; king < 32; ++king)
                          for (int man = 0; man < 28; ++man) {
                              int32_t v;
                              if (!ReadValue(f, &v)) return false;
                              t[(side << 14) | (kSquareCell[king] << 7) | kSquareCell[man]] = v;
                          }
                  return true;
              });
}

void LoadTableE1vs1() {
    LoadTable(&tableManVsMan, "..\\ED\\Zetpel\\E1vs1.egt", "E1vs1", "E1vs1.egt", kPairTableSize,
              [](FILE* f, int32_t* t) {
                  // 2 * 28 * 28 = 1568 values; the white square runs from 4, the black from 0 to
                  // 27.
                  for (int side = 0; side < 2; ++side)
                      for (int white = 4; white < 32; ++white)
                          for (int black = 0; black < 28; ++black) {
                              int32_t v;
                              if (!ReadValue(f, &v)) return false;
                              t[(side << 14) | (kSquareCell[white] << 7) | kSquareCell[black]] = v;
                          }
                  return true;
              });
}

void LoadTableE3() {
    LoadTable(&tableTwoVsOne, "..\\ED\\Zetpel\\E3.egt", "E3", "E3.egt", kE3TableSize, [](FILE* f, int32_t* t) {
        // 8 * 32768 * 2 = 524288 values, exactly kE3TableSize, and the 19 bits of E3Index are all
        // covered, so every entry is written.
        for (int k1 = 1; k1 >= 0; --k1)
            for (int kl = 1; kl >= 0; --kl)
                for (int k2 = 1; k2 >= 0; --k2)
                    for (int s1 = 0; s1 < 32; ++s1)
                        for (int sl = 0; sl < 32; ++sl)
                            for (int s2 = 0; s2 < 32; ++s2)
                                for (int side = 0; side < 2; ++side) {
                                    int32_t v;
                                    if (!ReadValue(f, &v)) return false;
                                    // A non-zero value of magnitude below 10000 is printed but
                                    // still stored, and loading goes on.
                                    if (v != 0 && v > -10000 && v < 10000)
                                        printf("Error ForeCast %d  %d %d %d %d %d %d\n", v, k1, kl, k2, s1, sl, s2);
                                    t[E3Index(side, k1, s1, kl, sl, k2, s2)] = v;
                                }
        return true;
    });
}

void LoadTables() {
    LoadTableEK1vs1();
    LoadTableE1vs1();
    LoadTableE3();
}

// Nulls the pointers, so a later load reads the files again and lookups meanwhile return 0.
void FreeTables() {
    delete[] tableKingVsMan;
    delete[] tableManVsMan;
    delete[] tableTwoVsOne;
    tableKingVsMan = tableManVsMan = tableTwoVsOne = nullptr;
}

// ---- Lookups --------------------------------------------------------------------

namespace {

// The n-th entry (0-based) of a colour's list without the captured flag.
const PieceEntry& Live(int colour, int n) {
    // Entry 0 is skipped. Example: entry 1 captured, entries 2 and 3 live makes n 0 give entry 2
    // and n 1 give entry 3. Past the last live entry the result is a zero entry.
    for (int e = 1; e < entryCount[colour]; ++e)
        if (!pieces[colour][e].captured && n-- == 0) return pieces[colour][e];
    static const PieceEntry kNone = {0, 0, 0};
    return kNone;
}

inline int PairIndex(int side, int cellA, int cellB) { return ((side & 1) << 14) | ((cellA & 127) << 7) | (cellB & 127); }

}  // namespace

int LookupKingVsMan(int side) {
    if (!tableKingVsMan) return 0;
    return tableKingVsMan[PairIndex(side, Live(kWhite, 0).cell, Live(kBlack, 0).cell)];
}

int LookupManVsKing(int side) {
    if (!tableKingVsMan) return 0;
    // Black's king goes in the table's king slot and White's man in the man slot. Each cell is
    // turned by 119 - cell (A1 91 becomes H8 28), the side is swapped and the result negated back
    // to White's view.
    return -tableKingVsMan[PairIndex(1 - side, 119 - Live(kBlack, 0).cell, 119 - Live(kWhite, 0).cell)];
}

int LookupManVsMan(int side) {
    if (!tableManVsMan) return 0;
    return tableManVsMan[PairIndex(side, Live(kWhite, 0).cell, Live(kBlack, 0).cell)];
}

int LookupTwoVsOne(int side) {
    if (!tableTwoVsOne) return 0;
    const PieceEntry &a = Live(kWhite, 0), &b = Live(kWhite, 1), &lone = Live(kBlack, 0);
    return tableTwoVsOne[E3Index(side, a.king, SquareIndexOf(a.cell), lone.king, SquareIndexOf(lone.cell), b.king,
                                 SquareIndexOf(b.cell))];
}

int LookupOneVsTwo(int side) {
    if (!tableTwoVsOne) return 0;
    const PieceEntry &a = Live(kBlack, 0), &b = Live(kBlack, 1), &lone = Live(kWhite, 0);
    // Same turn through MirroredSquareIndex with Black's pair and White's lone piece, and the
    // score negated.
    return -tableTwoVsOne[E3Index(1 - side, a.king, MirroredSquareIndex(a.cell), lone.king,
                                  MirroredSquareIndex(lone.cell), b.king, MirroredSquareIndex(b.cell))];
}

// ---- Small endings ------------------------------------------------------------------

namespace {

// A content below 2 is a piece colour, since Holds compares content with a colour.
inline bool Occupied(int cell) { return board[cell].content < 2; }
inline bool Holds(int cell, int colour) { return board[cell].content == colour; }
// Sum is constant along one diagonal direction and FileMinusRank along the other.
inline int Sum(int cell) { return RankOf(cell) + FileOf(cell); }
inline int FileMinusRank(int cell) { return FileOf(cell) - RankOf(cell); }

// Pairs turned by 180 degrees sum to 119: A1 and H8, B8 and G1, A7 and H2.
constexpr int A1 = 91, H8 = 28, B8 = 22, A7 = 31, H2 = 88, G1 = 97;

}  // namespace

int EvaluateKingVsKing(int side) {
    // With both ends of that diagonal occupied, the side to move is scored ±999998 against it;
    // otherwise the position is 0.
    if (Occupied(A1) && Occupied(H8)) return side == kWhite ? -999998 : 999998;
    return 0;
}

int EvaluateTwoKingsVsTwoKings(int side) {
    // Needs all four cells occupied, with B8 and H2 of different colours and A7 and G1 of
    // different colours; the side to move is then scored 90000 against it.
    if (Occupied(B8) && Occupied(A7) && Occupied(H2) && Occupied(G1) && board[B8].content != board[H2].content &&
        board[A7].content != board[G1].content)
        return side == kWhite ? -90000 : 90000;
    return 0;
}

int EvaluateThreeMenVsKing(int side) {
    const int k = Live(kBlack, 0).cell;
    const int w[3] = {Live(kWhite, 0).cell, Live(kWhite, 1).cell, Live(kWhite, 2).cell};
    // The black king scores -9000 when its Sum is below 9 and greater than that of every white
    // man.
    bool above = Sum(k) < 9;
    for (int c : w) above = above && Sum(k) > Sum(c);
    if (above) return -9000;
    bool beside = FileMinusRank(k) >= 0;
    for (int c : w) beside = beside && FileMinusRank(k) < FileMinusRank(c);
    // -9000 also when FileMinusRank of the king is at least 0 and below every man's. On the
    // diagonal where it is 0, that score needs g5, h4 and h6 all held by White.
    if (beside) {
        if (FileMinusRank(k) != 0) return -9000;
        return Holds(57, kWhite) && Holds(68, kWhite) && Holds(48, kWhite) ? -9000 : 0;  // g5, h4, h6
    }
    if (Holds(37, kWhite)) return 400;  // g7
    if (FileMinusRank(k) != 0 && side == kWhite && (Holds(46, kWhite) || Holds(48, kWhite))) return 400;  // f6, h6
    return 0;
}

int EvaluateKingVsThreeMen(int side) {
    const int k = Live(kWhite, 0).cell;
    const int b[3] = {Live(kBlack, 0).cell, Live(kBlack, 1).cell, Live(kBlack, 2).cell};
    // The white king scores 9000 when its Sum is above 9 and below every black man's, or when
    // FileMinusRank is at most 0 and above every man's. On the 0 diagonal it needs b4, a5 and a3
    // held by Black.
    bool below = Sum(k) > 9;
    for (int c : b) below = below && Sum(k) < Sum(c);
    if (below) return 9000;
    bool beside = FileMinusRank(k) <= 0;
    for (int c : b) beside = beside && FileMinusRank(k) > FileMinusRank(c);
    if (beside) {
        if (FileMinusRank(k) != 0) return 9000;
        return Holds(62, kBlack) && Holds(51, kBlack) && Holds(71, kBlack) ? 9000 : 0;  // b4, a5, a3
    }
    if (Holds(82, kBlack)) return -400;  // b2
    if (FileMinusRank(k) == 0 && side == kBlack && (Holds(71, kBlack) || Holds(73, kBlack))) return -400;  // a3, c3
    return 0;
}

}  // namespace zetpel
