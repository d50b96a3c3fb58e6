// The binding of the endgame-database object and the engine's probe.
#pragma once

#include "tabelink.h"

namespace sov {

extern Tabelink* SoveliandaDb;  // null when the host gave none
extern int DbPieceLimit;        // what Load answered (0 until then)
extern bool NoCapturesMode;     // set once a base name containing "nocaptures" was seen

// Keeps the object; with an object, loads the Russian tables ("russian") and
// reads the base name. A null object leaves the limit and the mode as they
// were. Every operation gets the object as its first argument.
void BindDatabase(Tabelink* db);

// The database's answer for the current position from the side to move's
// view: 10000 win, -10000 loss, 0 draw, 32000 no answer. Answers 32000
// without an object, and for a board the tables cannot index (a man on its
// own crowning row).
int ProbeEndgameDb();

}  // namespace sov
