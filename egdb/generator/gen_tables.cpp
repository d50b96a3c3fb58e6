// Table slots, lookups from the board, and table files.
#include "gen_tables.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "gen_board.h"
#include "gen_rules.h"

// One table per split slot, filled by LoadDatabase or by the solver; every lookup below indexes it
// with the slot worked out from the piece counts, so a null entry means that split's values cannot
// be had.
uint8_t* DatabaseTable[kEgdbSlotCount];

void BoardSquareLists(SquareLists* out) {
    // Counts are reset first because each piece is appended at its kind's count, in list order,
    // with its cell turned into a square number through SquareOfCell.
    out->count[0] = out->count[1] = out->count[2] = out->count[3] = 0;
    for (BoardCell** p = WhiteList; p < WhiteEnd; ++p) {
        const int kind = ((*p)->flags & CellKing) ? KindWhiteKing : KindWhiteMan;
        out->square[kind][out->count[kind]++] = SquareOfCell[CellIndex(*p)];
    }
    for (BoardCell** p = BlackList; p < BlackEnd; ++p) {
        const int kind = ((*p)->flags & CellKing) ? KindBlackKing : KindBlackMan;
        out->square[kind][out->count[kind]++] = SquareOfCell[CellIndex(*p)];
    }
}

namespace {

// Bit of each cell's square, and of the square it becomes when the board is
// turned round.
struct CellBits {
    uint32_t bit[kBoardCells];
    uint32_t mirrored[kBoardCells];
    // Square s (0..31) gets bit s and, turned round, bit 31 - s; e.g. square 0 gives bit 0 and
    // mirrored bit 31. Cells that are not squares keep the 0 from the value-initialised arrays.
    constexpr CellBits() : bit(), mirrored() {
        for (int s = 0; s < 32; ++s) {
            bit[SquareOrder[s]] = 1u << s;
            mirrored[SquareOrder[s]] = 1u << (31 - s);
        }
    }
};
constexpr CellBits kCellBits;

// The squares of the board by kind (wk, bk, wm, bm), white to move.
inline void BoardMasks(uint32_t m[4]) {
    // The masks are or-ed into, so they start at zero; each piece's king flag picks the king or
    // man mask of its own colour.
    m[0] = m[1] = m[2] = m[3] = 0;
    for (BoardCell** p = WhiteList; p < WhiteEnd; ++p)
        m[((*p)->flags & CellKing) ? KindWhiteKing : KindWhiteMan] |= kCellBits.bit[CellIndex(*p)];
    for (BoardCell** p = BlackList; p < BlackEnd; ++p)
        m[((*p)->flags & CellKing) ? KindBlackKing : KindBlackMan] |= kCellBits.bit[CellIndex(*p)];
}

// The same turned round with the colours swapped: black becomes the side to
// move. Returns the twin split's slot.
inline int MirroredBoardMasks(uint32_t m[4]) {
    m[0] = m[1] = m[2] = m[3] = 0;
    int n[4] = {0, 0, 0, 0};
    // Black pieces fill the white kinds and white pieces the black kinds, each at its mirrored
    // bit, and the counts per new kind give the twin slot; e.g. one white king and two black men
    // become DbSlot(0, 1, 2, 0).
    for (BoardCell** p = BlackList; p < BlackEnd; ++p) {
        const int kind = ((*p)->flags & CellKing) ? KindWhiteKing : KindWhiteMan;
        m[kind] |= kCellBits.mirrored[CellIndex(*p)];
        ++n[kind];
    }
    for (BoardCell** p = WhiteList; p < WhiteEnd; ++p) {
        const int kind = ((*p)->flags & CellKing) ? KindBlackKing : KindBlackMan;
        m[kind] |= kCellBits.mirrored[CellIndex(*p)];
        ++n[kind];
    }
    return DbSlot(n[0], n[1], n[2], n[3]);
}

inline int SlotOfMasks(const uint32_t m[4]) {
    // The bit count of each mask is that kind's piece count, so the slot follows from the masks
    // alone.
    return DbSlot(SquareCount(m[0]), SquareCount(m[1]), SquareCount(m[2]), SquareCount(m[3]));
}

inline int32_t IndexOfMasks(const uint32_t m[4]) { return PositionIndexOfMasks(m[0], m[1], m[2], m[3]); }

}  // namespace

int32_t PositionIndex() {
    uint32_t m[4];
    BoardMasks(m);
    return IndexOfMasks(m);
}

int32_t MirroredPositionIndex() {
    uint32_t m[4];
    MirroredBoardMasks(m);
    return IndexOfMasks(m);
}

uint8_t* FindDbSideToMove() {
    uint32_t m[4];
    BoardMasks(m);
    return DatabaseTable[SlotOfMasks(m)];
}

uint8_t* FindDbOpponent() {
    uint32_t m[4];
    // The twin split holds the same position with black to move; the masks are filled, but only
    // the returned slot is used.
    return DatabaseTable[MirroredBoardMasks(m)];
}

int32_t ProbeSideToMove() {
    // With no white piece the value is fixed without any table: -10000, or 10000 under give-away
    // rules.
    if (WhiteEnd == WhiteList) return kGiveAway ? 10000 : -10000;
    uint32_t m[4];
    BoardMasks(m);
    const uint8_t* table = DatabaseTable[SlotOfMasks(m)];
    if (!table) return kProbeMissingTable;
    // Any value other than win, loss or draw, an unresolved entry, comes back as 3.
    switch (GetDbValue(table, IndexOfMasks(m))) {
        case DbWin: return 5000;
        case DbLoss: return -5000;
        case DbDraw: return 0;
        default: return 3;
    }
}

int32_t ProbeOpponentToMove() {
    if (BlackEnd == BlackList) return kGiveAway ? -10000 : 10000;
    uint32_t m[4];
    const uint8_t* table = DatabaseTable[MirroredBoardMasks(m)];
    if (!table) return kProbeMissingTable;
    // The twin table scores the position for black to move, so win and loss swap sign here to stay
    // on white's side.
    switch (GetDbValue(table, IndexOfMasks(m))) {
        case DbWin: return -5000;
        case DbLoss: return 5000;
        case DbDraw: return 0;
        default: return 3;
    }
}

void MakeDbFileName(char* out, int wk, int bk, int wm, int bm) {
    MakeDbFileName(out, wk, bk, wm, bm, kTableExtension);
}

namespace {

// True when some pair of the bytes holds 3, a value no written file has.
bool HoldsUnknown(const uint8_t* bytes, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
        if (bytes[i] & (bytes[i] >> 1) & 0x55) return true;
    return false;
}

}  // namespace

uint8_t* AllocateUnknownTable(int wk, int bk, int wm, int bm) {
    const uint32_t size = TableBytes(wk, bk, wm, bm);
    uint8_t* table = static_cast<uint8_t*>(malloc(size));
    if (!table) {
        char name[16];
        MakeDbFileName(name, wk, bk, wm, bm);
        printf("can't allocate memory for %s\n", name);
        fflush(stdout);
        return nullptr;
    }
    // Every byte 0xFF sets every two-bit pair to 3, the unknown value the solver starts from.
    memset(table, 0xFF, size);
    return table;
}

TableIoResult LoadDatabase(int wk, int bk, int wm, int bm) {
    const int slot = DbSlot(wk, bk, wm, bm);
    // A slot already filled, loaded earlier or built by the solver, is kept and nothing is read.
    if (DatabaseTable[slot]) return TableIoOk;
    char name[16];
    MakeDbFileName(name, wk, bk, wm, bm);
    FILE* f = fopen(name, "rb");
    // No file means no table for this split yet: the result is still TableIoOk and the slot stays
    // null.
    if (!f) return TableIoOk;
    printf("Loading %s\n", name);
    fflush(stdout);
    const uint32_t size = TableBytes(wk, bk, wm, bm);
    uint8_t* table = static_cast<uint8_t*>(malloc(size));
    if (!table) {
        fclose(f);
        printf("can't allocate memory for %s\n", name);
        fflush(stdout);
        return TableIoOutOfMemory;
    }
    const size_t got = fread(table, 1, size, f);
    fclose(f);
    // A short read or any pair holding 3 rejects the file; the block is freed and TableIoOk
    // returned with the slot null, so only an allocation failure stops LoadAllDatabases.
    if (got != size || HoldsUnknown(table, size)) {
        printf("can't read\n");
        fflush(stdout);
        free(table);
        return TableIoOk;
    }
    DatabaseTable[slot] = table;
    return TableIoOk;
}

TableIoResult LoadAllDatabases() {
    for (int n = 2; n <= 6; ++n)
        for (int i = 1; i <= n - 1; ++i)
            for (int wm = 0; wm <= i; ++wm)
                for (int bm = 0; bm <= n - i; ++bm) {
                    // n is the piece total, i the white pieces (at least one on each side), wm and
                    // bm the men among each side; e.g. n = 3, i = 1 loads (1,2,0,0), (1,1,0,1),
                    // (1,0,0,2), (0,2,1,0), (0,1,1,1), (0,0,1,2).
                    const TableIoResult r = LoadDatabase(i - wm, n - i - bm, wm, bm);
                    if (r != TableIoOk) return r;
                }
    return TableIoOk;
}

TableIoResult WriteDatabase(int wk, int bk, int wm, int bm) {
    char name[16];
    MakeDbFileName(name, wk, bk, wm, bm);
    const std::string temporary = std::string(name) + ".tmp";
    const uint8_t* table = DatabaseTable[DbSlot(wk, bk, wm, bm)];
    const uint32_t size = TableBytes(wk, bk, wm, bm);
    bool ok = false;
    if (FILE* f = fopen(temporary.c_str(), "wb")) {
        // The steps are chained so that a failed write still flushes and closes the file, and any
        // failure skips the rename and removes the temporary file.
        ok = fwrite(table, 1, size, f) == size;
        ok = fflush(f) == 0 && ok;
        ok = fclose(f) == 0 && ok;
        ok = ok && rename(temporary.c_str(), name) == 0;
        if (!ok) remove(temporary.c_str());
    }
    // A temporary file that could not be opened also ends here, with nothing written.
    if (!ok) {
        printf("can't write %s\n", name);
        fflush(stdout);
        return TableIoWriteFailed;
    }
    return TableIoOk;
}

void ResetDatabaseTables() {
    for (uint8_t*& table : DatabaseTable) {
        // free of a null slot does nothing, so empty slots need no check.
        free(table);
        table = nullptr;
    }
}
