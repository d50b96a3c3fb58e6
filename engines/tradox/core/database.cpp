// Database binding and probes.
#include "database.h"

#include <string.h>

#include <atomic>

#include "platform.h"

namespace tradox {

Tabelink* gDb = nullptr;
int gDbPieceLimit = 0;
bool gNoCapturesMode = false;

namespace {
std::atomic<bool> gUnknownShown{false};
}

void BindDatabase(Tabelink* db) {
    gDb = db;
    // The limit is reset before the checks, so a null object, or one without ops, leaves
    // DatabaseCovers false from then on.
    gDbPieceLimit = 0;
    if (!db || !db->ops) {
        gDb = nullptr;
        return;
    }
    gDbPieceLimit = db->ops->Load(db, "russian");
    const char* name = db->ops->GetBaseName(db);
    // Nothing here ever clears gNoCapturesMode, so once a base name sets it, it stays set through
    // every later bind.
    if (name && strstr(name, "nocaptures")) gNoCapturesMode = true;
}

void BuildProbeBoard(const Board& b, int side, uint8_t out[32]) {
    for (int i = 0; i < 32; ++i) {
        // For Black the string order is read backwards (i = 0 takes string index 31), so the probe
        // always sees the board from the side to move.
        const int cell = CellOfStringIndex(side == kWhite ? i : 31 - i);
        const int v = b.cell[cell];
        uint8_t code = EmptyProbeSquare;
        // White codes 5 and 9 have bit 1 set and Black codes 6 and 10 have bit 2 set, so v & side
        // is non-zero exactly for the mover's pieces.
        if (v == kWhiteMan || v == kBlackMan) code = (v & side) ? SideToMoveMan : OtherSideMan;
        else if (v == kWhiteKing || v == kBlackKing) code = (v & side) ? SideToMoveKing : OtherSideKing;
        out[i] = code;
    }
}

int ProbeEndgameDb(const Board& b, int side) {
    if (!gDb) return ResultUnknown;
    uint8_t board[32];
    BuildProbeBoard(b, side, board);
    return gDb->ops->GetResult(gDb, board, 0);
}

bool DatabaseCovers(int pieces) { return gDb && !gNoCapturesMode && pieces <= gDbPieceLimit; }

void ReportUnknownDatabaseValue() {
    // exchange returns the old value, so of any number of callers, concurrent ones included, only
    // the first after a reset shows the box.
    if (gUnknownShown.exchange(true)) return;
    plat::MessageBox("unknown value from Tabelink", "Error", plat::MB_OK);
}

void ResetDatabaseReports() { gUnknownShown = false; }

}  // namespace tradox
