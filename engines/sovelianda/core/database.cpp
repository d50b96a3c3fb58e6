/*
 * Keeps the endgame-database object the host hands over and asks it about the current position.
 * BindDatabase stores the object, has it load the Russian tables and reads its base name;
 * ProbeEndgameDb later turns the board into the side to move's view and passes it to GetResult.
 */
#include "database.h"

#include <string.h>

#include "board.h"

namespace sov {

Tabelink* SoveliandaDb = nullptr;
int DbPieceLimit = 0;
bool NoCapturesMode = false;

void BindDatabase(Tabelink* db) {
    // ProbeEndgameDb reads db->ops without a check, so an object without operations is kept as
    // null.
    if (db && !db->ops) db = nullptr;  // an object without operations is no object
    SoveliandaDb = db;
    if (!db) return;
    const int limit = db->ops->Load ? db->ops->Load(db, "russian") : 0;
    DbPieceLimit = limit > 0 ? limit : 0;
    const char* name = db->ops->GetBaseName ? db->ops->GetBaseName(db) : nullptr;
    if (name && strstr(name, "nocaptures")) NoCapturesMode = true;
}

int ProbeEndgameDb() {
    Tabelink* db = SoveliandaDb;
    if (!db || !db->ops->GetResult) return ResultUnknown;
    uint8_t probe[32];
    const bool white = SideColour == kWhite;
    for (int k = 0; k < 32; ++k) {
        // With Black to move the board is read turned by 180 degrees (probe square 0 is g1), so
        // the side to move's men always advance towards probe squares 0-3.
        const int code = Board[IndexToCell(white ? k : 31 - k)];
        uint8_t v = EmptyProbeSquare;
        if (code == kWhiteMan) v = white ? SideToMoveMan : OtherSideMan;
        if (code == kBlackMan) v = white ? OtherSideMan : SideToMoveMan;
        if (code == kWhiteKing) v = white ? SideToMoveKing : OtherSideKing;
        if (code == kBlackKing) v = white ? OtherSideKing : SideToMoveKing;
        // The tables index no man on its own crowning row.
        if ((v == SideToMoveMan && k < 4) || (v == OtherSideMan && k >= 28)) return ResultUnknown;
        probe[k] = v;
    }
    return db->ops->GetResult(db, probe, 0);
}

}  // namespace sov
