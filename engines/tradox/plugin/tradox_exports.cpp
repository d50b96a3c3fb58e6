// The exports of Tradox_1_4.dll: the engine interface (no EI_SetSearchInfoEx)
// and the board-array interface, each handing over to the engine's call.
#include "engine_calls.h"

// Each export passes its arguments unchanged to the tradox function of the same name and returns
// that function's result as it is.
EI_EXPORT void EI_CALL EI_Initialization(SearchInfoCallback callback, int memoryLimitMb) {
    tradox::EI_Initialization(callback, memoryLimitMb);
}
EI_EXPORT const char* EI_CALL EI_GetName() { return tradox::EI_GetName(); }
EI_EXPORT void EI_CALL EI_EGDB(Tabelink* database) { tradox::EI_EGDB(database); }
EI_EXPORT void EI_CALL EI_NewGame() { tradox::EI_NewGame(); }
EI_EXPORT void EI_CALL EI_SetupBoard(const char* position) { tradox::EI_SetupBoard(position); }
EI_EXPORT void EI_CALL EI_SetTimeControl(int baseMinutes, int incrementMs) {
    tradox::EI_SetTimeControl(baseMinutes, incrementMs);
}
EI_EXPORT void EI_CALL EI_SetTime(int ownMs, int opponentMs) { tradox::EI_SetTime(ownMs, opponentMs); }
EI_EXPORT void EI_CALL EI_MakeMove(const char* move) { tradox::EI_MakeMove(move); }
EI_EXPORT char* EI_CALL EI_Think() { return tradox::EI_Think(); }
EI_EXPORT void EI_CALL EI_Ponder() { tradox::EI_Ponder(); }
EI_EXPORT char* EI_CALL EI_PonderHit(const char* move) { return tradox::EI_PonderHit(move); }
EI_EXPORT void EI_CALL EI_Analyse() { tradox::EI_Analyse(); }
EI_EXPORT void EI_CALL EI_Stop() { tradox::EI_Stop(); }
EI_EXPORT void EI_CALL EI_OnExit() { tradox::EI_OnExit(); }

// The board-array calls share one calling convention with the engine interface but forward to a
// separate set of tradox functions.
EI_EXPORT int EI_CALL islegal(int board[8][8], int color, int from, int to, HostMoveRecord* move) {
    return tradox::islegal(board, color, from, to, move);
}
EI_EXPORT int EI_CALL getmove(int board[8][8], int color, double maxtime, char* str, int* playnow, int info,
                              int moreinfo, HostMoveRecord* move) {
    return tradox::getmove(board, color, maxtime, str, playnow, info, moreinfo, move);
}
EI_EXPORT int EI_CALL enginecommand(const char* command, char* reply) { return tradox::enginecommand(command, reply); }

namespace {

// The table is released when the library is unloaded, whether or not the
// host called EI_OnExit.
struct ReleaseAtUnload {
    // This runs during the static destruction of the library. ReleaseEngine is reached even when
    // the host never called EI_OnExit.
    ~ReleaseAtUnload() { tradox::ReleaseEngine(); }
} gReleaseAtUnload;

}  // namespace
