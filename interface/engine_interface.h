// The engine interface: the EI_* functions that every engine plug-in exports
// and the host binds by name, and the two search-report callbacks that the
// host hands to an engine.
#pragma once

#include "ei_call.h"
#include "tabelink.h"

// PositionString: 32 square characters ('.', 'w', 'W', 'b', 'B') for the dark
// squares from b8 to g1, then 'w' or 'b' for the side to move, then NUL.
enum { kPositionStringSize = 34 };
// FullMoveText: a move that takes 12 pieces has 41 characters plus NUL.
enum { kFullMoveTextSize = 42 };
// Longest display name an engine may report through EI_GetName (with NUL).
enum { kEngineNameSize = 128 };

#define INITIAL_POSITION_STRING "bbbbbbbbbbbb........wwwwwwwwwwwww"

extern "C" {

// Numeric search report: score, depth, speed in thousands of nodes per
// second, best-line text, current-move text.
typedef void(EI_CALL* SearchInfoCallback)(int score, int depth, int speed, const char* bestLine,
                                          const char* currentMove);

// Text search report: score, depth and speed as texts, the address of the
// engine's best-line pointer (the pointer itself may be null), and the
// current-move text. The best line and the current move must be writable:
// the host may shorten them in place.
typedef void(EI_CALL* SearchInfoExCallback)(const char* score, const char* depth, const char* speed,
                                            char** bestLine, char* currentMove);

typedef void(EI_CALL* EI_Initialization_t)(SearchInfoCallback callback, int memoryLimitMb);
typedef void(EI_CALL* EI_SetSearchInfoEx_t)(SearchInfoExCallback callback);
typedef const char*(EI_CALL* EI_GetName_t)();
typedef void(EI_CALL* EI_EGDB_t)(Tabelink* database);
typedef void(EI_CALL* EI_NewGame_t)();
typedef void(EI_CALL* EI_SetupBoard_t)(const char* position);
typedef void(EI_CALL* EI_SetTimeControl_t)(int baseMinutes, int incrementMs);
typedef void(EI_CALL* EI_SetTime_t)(int ownMs, int opponentMs);
typedef void(EI_CALL* EI_MakeMove_t)(const char* move);
typedef char*(EI_CALL* EI_Think_t)();
typedef void(EI_CALL* EI_Ponder_t)();
typedef char*(EI_CALL* EI_PonderHit_t)(const char* move);
typedef void(EI_CALL* EI_Analyse_t)();
typedef void(EI_CALL* EI_Stop_t)();
typedef void(EI_CALL* EI_OnExit_t)();

}  // extern "C"
