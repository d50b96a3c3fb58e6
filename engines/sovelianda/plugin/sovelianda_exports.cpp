// The exports of the Sovelianda plug-in: the engine interface and the
// board-array interface, each handing over to the engine's call of the same
// name. Loading the library sets the engine up with its start-up table;
// unloading it releases the table (EI_OnExit may already have done so).
#include "board_array_calls.h"
#include "engine_calls.h"
#include "trans_table.h"

EI_EXPORT void EI_CALL EI_Initialization(SearchInfoCallback callback, int memoryMB) {
    sov::EI_Initialization(callback, memoryMB);
}
EI_EXPORT const char* EI_CALL EI_GetName() { return sov::EI_GetName(); }
EI_EXPORT void EI_CALL EI_EGDB(Tabelink* database) { sov::EI_EGDB(database); }
EI_EXPORT void EI_CALL EI_NewGame() { sov::EI_NewGame(); }
EI_EXPORT void EI_CALL EI_SetupBoard(const char* position) { sov::EI_SetupBoard(position); }
EI_EXPORT void EI_CALL EI_SetTimeControl(int minutes, int incrementMs) { sov::EI_SetTimeControl(minutes, incrementMs); }
EI_EXPORT void EI_CALL EI_SetTime(int ownMs, int opponentMs) { sov::EI_SetTime(ownMs, opponentMs); }
EI_EXPORT void EI_CALL EI_MakeMove(const char* move) { sov::EI_MakeMove(move); }
EI_EXPORT char* EI_CALL EI_Think() { return sov::EI_Think(); }
EI_EXPORT char* EI_CALL EI_PonderHit(const char* move) { return sov::EI_PonderHit(move); }
EI_EXPORT void EI_CALL EI_Ponder() { sov::EI_Ponder(); }
EI_EXPORT void EI_CALL EI_Analyse() { sov::EI_Analyse(); }
EI_EXPORT void EI_CALL EI_Stop() { sov::EI_Stop(); }
EI_EXPORT void EI_CALL EI_OnExit() { sov::EI_OnExit(); }

EI_EXPORT int EI_CALL getmove(int board[8][8], int color, double maxtime, char* str, int* playnow, int info,
                              int moreinfo, HostMoveRecord* move) {
    return sov::getmove(board, color, maxtime, str, playnow, info, moreinfo, move);
}
EI_EXPORT int EI_CALL islegal(int board[8][8], int color, int from, int to, HostMoveRecord* move) {
    return sov::islegal(board, color, from, to, move);
}
EI_EXPORT int EI_CALL enginecommand(const char* command, char* reply) { return sov::enginecommand(command, reply); }

namespace {

__attribute__((constructor)) void LibraryAttached() { sov::EngineStartup(); }
__attribute__((destructor)) void LibraryDetached() { sov::FreeHashTable(); }

}  // namespace
