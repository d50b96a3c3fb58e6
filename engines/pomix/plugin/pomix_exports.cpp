// The Pomix plug-in's exports: the engine interface of the host, over the
// engine core of this build.
#include "engine.h"

namespace {

// The table and the adapter go with the library when it is unloaded.
struct UnloadGuard {
    ~UnloadGuard() { pomix::Shutdown(); }
} unloadGuard;

}  // namespace

EI_EXPORT void EI_CALL EI_Initialization(SearchInfoCallback callback, int memoryMb) {
    pomix::Initialize(callback, memoryMb);
}
EI_EXPORT void EI_CALL EI_SetSearchInfoEx(SearchInfoExCallback callback) { pomix::SetSearchInfoEx(callback); }
EI_EXPORT const char* EI_CALL EI_GetName() { return pomix::EngineName(); }
EI_EXPORT void EI_CALL EI_EGDB(Tabelink* database) { pomix::BindDatabase(database); }
EI_EXPORT void EI_CALL EI_NewGame() { pomix::NewGame(); }
EI_EXPORT void EI_CALL EI_SetupBoard(const char* position) { pomix::SetupBoard(position); }
EI_EXPORT void EI_CALL EI_SetTimeControl(int baseMinutes, int incrementMs) {
    pomix::SetTimeControl(baseMinutes, incrementMs);
}
EI_EXPORT void EI_CALL EI_SetTime(int ownMs, int /*opponentMs*/) { pomix::SetTime(ownMs); }
EI_EXPORT void EI_CALL EI_MakeMove(const char* move) { pomix::MakeMoveText(move); }
EI_EXPORT char* EI_CALL EI_Think() { return pomix::Think(); }
// No search on the opponent's time: the position is already marked by the
// move just played, and EI_PonderHit marks it again, so doing nothing here
// loses nothing and never overlaps EI_PonderHit.
EI_EXPORT void EI_CALL EI_Ponder() {}
EI_EXPORT char* EI_CALL EI_PonderHit(const char* move) { return pomix::PonderHit(move); }
EI_EXPORT void EI_CALL EI_Analyse() { pomix::Analyse(); }
EI_EXPORT void EI_CALL EI_Stop() { pomix::Stop(); }
EI_EXPORT void EI_CALL EI_OnExit() { pomix::OnExit(); }
