// The endgame-database interface object handed from the access library to
// the host and on to every engine.
//
// The object is a plain C struct whose first field points at a table of ten
// operations in a fixed slot order; every operation takes the object as its
// first argument. There is no destructor: the object lives for the whole run
// and belongs to the access library.
#pragma once

#include <stdint.h>

#include "ei_call.h"

extern "C" {

struct Tabelink;

struct TabelinkOps {
    // 0: loads every table of a rule set; returns the largest piece count.
    int32_t(EI_CALL* Load)(Tabelink* self, const char* ruleName);
    // 1: the database's name.
    const char*(EI_CALL* GetBaseName)(Tabelink* self);
    // 2: GetResult(table, index, flags), not implemented.
    int32_t(EI_CALL* GetResultByIndex)(Tabelink* self, int32_t table, uint64_t index, int32_t flags);
    // 3: GetResult(table, flags), not implemented.
    int32_t(EI_CALL* GetResultByTable)(Tabelink* self, int32_t table, int32_t flags);
    // 4: the probe: win/loss/draw of a ProbeBoard from the side to move's view.
    int32_t(EI_CALL* GetResult)(Tabelink* self, const uint8_t* board, int32_t flags);
    // 5: GetTable with a rank, not supported.
    int32_t(EI_CALL* GetTableRanked)(Tabelink* self, int32_t a, int32_t b, int32_t c, int32_t d, int32_t rank);
    // 6: GetTable, not implemented.
    int32_t(EI_CALL* GetTable)(Tabelink* self, int32_t a, int32_t b, int32_t c, int32_t d);
    // 7: returns its argument.
    int32_t(EI_CALL* PassThrough)(Tabelink* self, int32_t x);
    // 8 and 9: GetIndex, not implemented (the same operation twice).
    uint64_t(EI_CALL* GetIndex)(Tabelink* self, int32_t x);
    uint64_t(EI_CALL* GetIndex2)(Tabelink* self, int32_t x);
};

struct Tabelink {
    const TabelinkOps* ops;
};

// The access library's one export.
typedef Tabelink*(EI_CALL* GetEGDB_imp_t)(Tabelink** out);

// The two exports of the ED_Pomix adapter, which hands the object on to
// engines that probe it through plain functions.
typedef int32_t(EI_CALL* EI_EGDB_I_t)(const char* ruleName, Tabelink* database);
typedef int32_t(EI_CALL* EdProbe_I_t)(const uint8_t* board);

}  // extern "C"

// ProbeBoard: 32 bytes in PositionString square order, seen from the side to
// move (whose men move towards squares 0..3).
enum ProbeSquare : uint8_t {
    SideToMoveMan = 1,
    OtherSideMan = 2,
    SideToMoveKing = 9,
    OtherSideKing = 10,
    EmptyProbeSquare = 4,
};

// Probe results of the board GetResult.
enum ProbeResult : int32_t {
    ResultWin = 10000,
    ResultLoss = -10000,
    ResultDraw = 0,
    ResultUnknown = 32000,
};
