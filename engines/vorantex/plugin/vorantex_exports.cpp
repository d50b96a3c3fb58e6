// The engine interface exported by the Vorantex plug-in: each export hands
// over to the engine's call of the same name.
#include "engine_calls.h"

// Each export passes its arguments on unchanged and returns the engine's result as it is, pointers
// included.
EI_EXPORT void EI_CALL EI_Initialization(SearchInfoCallback callback, int memoryMB) {
    vorantex::EI_Initialization(callback, memoryMB);
}
EI_EXPORT void EI_CALL EI_SetSearchInfoEx(SearchInfoExCallback callback) { vorantex::EI_SetSearchInfoEx(callback); }
EI_EXPORT const char* EI_CALL EI_GetName() { return vorantex::EI_GetName(); }
EI_EXPORT void EI_CALL EI_EGDB(Tabelink* database) { vorantex::EI_EGDB(database); }
EI_EXPORT void EI_CALL EI_NewGame() { vorantex::EI_NewGame(); }
EI_EXPORT void EI_CALL EI_SetupBoard(const char* position) { vorantex::EI_SetupBoard(position); }
EI_EXPORT void EI_CALL EI_SetTimeControl(int baseMinutes, int incrementMs) {
    vorantex::EI_SetTimeControl(baseMinutes, incrementMs);
}
EI_EXPORT void EI_CALL EI_SetTime(int ownMs, int opponentMs) { vorantex::EI_SetTime(ownMs, opponentMs); }
EI_EXPORT void EI_CALL EI_MakeMove(const char* move) { vorantex::EI_MakeMove(move); }
// The returned text belongs to the engine. The host receives the engine's pointer as it stands.
EI_EXPORT char* EI_CALL EI_Think() { return vorantex::EI_Think(); }
EI_EXPORT void EI_CALL EI_Ponder() { vorantex::EI_Ponder(); }
EI_EXPORT char* EI_CALL EI_PonderHit(const char* move) { return vorantex::EI_PonderHit(move); }
EI_EXPORT void EI_CALL EI_Analyse() { vorantex::EI_Analyse(); }
// This only forwards the request; whether and when a running search notices the stop is up to the
// engine's own call.
EI_EXPORT void EI_CALL EI_Stop() { vorantex::EI_Stop(); }
EI_EXPORT void EI_CALL EI_OnExit() { vorantex::EI_OnExit(); }
