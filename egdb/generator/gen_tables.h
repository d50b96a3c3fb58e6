// The generator's tables: the DatabaseTable of every split loaded or built,
// value lookups from the current board, and reading and writing table files
// in the working folder.
#pragma once

#include <stdint.h>

#include "egdb_index.h"

// One table per split slot (wk * 216 + bk * 36 + wm * 6 + bm), null when the
// split has none. Tables are kept until the program ends.
extern uint8_t* DatabaseTable[kEgdbSlotCount];

// Lookup result when the table a position needs is missing; no stored value
// gives it.
enum { kProbeMissingTable = 555555 };

// The lists of the current board (white to move).
void BoardSquareLists(SquareLists* out);
int32_t PositionIndex();
// The index of the current board turned round with its colours swapped: the
// position's index in the twin split's table with black to move.
int32_t MirroredPositionIndex();
uint8_t* FindDbSideToMove();
uint8_t* FindDbOpponent();
// Value of the current position with white to move, for white: 5000 win,
// -5000 loss, 0 draw, 3 unknown; no white piece: -10000 (10000 under
// give-away rules); 555555 when the table is missing.
int32_t ProbeSideToMove();
// Value of the current position with black to move, told from white's side:
// 5000 when black loses, -5000 when black wins, 0 draw, 3 unknown; no black
// piece: 10000 (-10000 under give-away rules); 555555 when the table is missing.
int32_t ProbeOpponentToMove();

// The file name of a split with this build's extension.
void MakeDbFileName(char* out, int wk, int bk, int wm, int bm);

enum TableIoResult { TableIoOk = 0, TableIoOutOfMemory = 1, TableIoWriteFailed = 2 };

// Loads one split's file from the working folder into its slot unless the
// slot is filled. A missing file is silent; a file shorter than the table, or
// holding the value 3 anywhere, prints "can't read" and leaves the slot empty.
TableIoResult LoadDatabase(int wk, int bk, int wm, int bm);
// LoadDatabase for every split of 2..6 pieces; stops at an allocation failure.
TableIoResult LoadAllDatabases();

// Allocates a table for a split filled with unknown values (every pair 3);
// null, with a line naming the file, when memory cannot be had.
uint8_t* AllocateUnknownTable(int wk, int bk, int wm, int bm);

// Writes a split's table to its file: to a temporary name first, then renamed
// into place, so that an interrupted run never leaves a short table under the
// final name. A failure prints "can't write " and the file name.
TableIoResult WriteDatabase(int wk, int bk, int wm, int bm);

// Frees every table and empties every slot (for tests that start afresh).
void ResetDatabaseTables();
