// The Tradox engine's endgame database: the bound Tabelink object, the
// probe board and the once-per-search report of an unknown answer.
#pragma once

#include <stdint.h>

#include "board.h"
#include "tabelink.h"

namespace tradox {

extern Tabelink* gDb;
extern int gDbPieceLimit;
extern bool gNoCapturesMode;

// Keeps the object (null unbinds); with an object: Load("russian") gives
// the piece limit, and a base name containing "nocaptures" sets the
// no-captures mode for good.
void BindDatabase(Tabelink* db);
// The 32-byte probe board of a position seen from the side to move.
void BuildProbeBoard(const Board& b, int side, uint8_t out[32]);
// 10000 win, -10000 loss, 0 draw, 32000 no answer (also without a
// database); any other value is passed on as it came.
int ProbeEndgameDb(const Board& b, int side);
// Whether the database may be probed with this many pieces on the board.
bool DatabaseCovers(int pieces);
// Shows the "unknown value from Tabelink" box at most once until the next
// ResetDatabaseReports (called at the start of every search).
void ReportUnknownDatabaseValue();
void ResetDatabaseReports();

}  // namespace tradox
