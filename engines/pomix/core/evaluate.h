// Static evaluation and the endgame-database probe of the Pomix engine.
#pragma once

#include <stdint.h>

#include <atomic>

#include "tabelink.h"

namespace pomix {

// The largest total piece count for which the database is asked; 0 without
// a database. Set by the adapter binding on the host's window thread.
extern std::atomic<int> DbPieceLimit;
// The adapter's probe entry; null without a database.
extern std::atomic<EdProbe_I_t> ProbeEntry;

// The database result for the side to move: 10000 win, -10000 loss, 0 draw,
// 32000 no answer. Boards outside the tables' form (a man on its crowning
// row) and boards above the limit are not asked.
int32_t ProbeEndgameDatabase();
// Fills the 32-byte probe board of the current position.
void BuildProbeBoard(uint8_t out[32]);

// The score of the current position for the side to move.
int32_t Evaluate();

// x * num / den rounded to the nearest integer, halves to the even one.
int32_t RoundRatio(int64_t x, int64_t num, int64_t den);

}  // namespace pomix
