// Stand-ins for the endgame-database access library, built several times:
//   (default)      GetEGDB_imp hands out a working object;
//   FT_NO_EXPORT   the library lacks GetEGDB_imp;
//   FT_NULL        GetEGDB_imp leaves the pointer null.
#include "tabelink.h"

#if defined(FT_NO_EXPORT)
EI_EXPORT int EI_CALL GetSomethingElse() { return 0; }
#elif defined(FT_NULL)
EI_EXPORT Tabelink* EI_CALL GetEGDB_imp(Tabelink** out) { return out ? *out : nullptr; }
#else
namespace {

int32_t EI_CALL Load(Tabelink*, const char*) { return 6; }
const char* EI_CALL GetBaseName(Tabelink*) { return "FakeTables"; }
int32_t EI_CALL GetResultByIndex(Tabelink*, int32_t, uint64_t, int32_t) { return 0; }
int32_t EI_CALL GetResultByTable(Tabelink*, int32_t, int32_t) { return 0; }
int32_t EI_CALL GetResult(Tabelink*, const uint8_t*, int32_t) { return ResultUnknown; }
int32_t EI_CALL GetTableRanked(Tabelink*, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t EI_CALL GetTable(Tabelink*, int32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t EI_CALL PassThrough(Tabelink*, int32_t x) { return x; }
uint64_t EI_CALL GetIndex(Tabelink*, int32_t) { return 0; }

const TabelinkOps ops = {Load,           GetBaseName, GetResultByIndex, GetResultByTable, GetResult,
                         GetTableRanked, GetTable,    PassThrough,      GetIndex,         GetIndex};
Tabelink database = {&ops};

}  // namespace

EI_EXPORT Tabelink* EI_CALL GetEGDB_imp(Tabelink** out) {
    if (out) *out = &database;
    return &database;
}
#endif
