// The engine interface exported by the Quintarr plug-in: thirteen entry
// points, each handing over to the engine's call of the same name. No
// exception leaves the library: should an allocation fail inside a call, the
// call does nothing (a move call returns null).
#include "engine_calls.h"

namespace e = quintarr::engine;

#define GUARDED(call) \
    try {             \
        call;         \
    } catch (...) {   \
    }

EI_EXPORT void EI_CALL EI_Initialization(SearchInfoCallback callback, int memoryMB) {
    GUARDED(e::Initialization(callback, memoryMB))
}
EI_EXPORT const char* EI_CALL EI_GetName() { return e::GetName(); }
EI_EXPORT void EI_CALL EI_NewGame() { GUARDED(e::NewGame()) }
EI_EXPORT void EI_CALL EI_SetupBoard(const char* position) { GUARDED(e::SetupBoard(position)) }
EI_EXPORT void EI_CALL EI_SetTimeControl(int baseMinutes, int incrementMs) {
    GUARDED(e::SetTimeControl(baseMinutes, incrementMs))
}
EI_EXPORT void EI_CALL EI_SetTime(int ownMs, int opponentMs) { GUARDED(e::SetTime(ownMs, opponentMs)) }
EI_EXPORT void EI_CALL EI_MakeMove(const char* move) { GUARDED(e::MakeMove(move)) }
EI_EXPORT char* EI_CALL EI_Think() {
    GUARDED(return e::Think())
    return nullptr;
}
EI_EXPORT void EI_CALL EI_Ponder() { e::Ponder(); }
EI_EXPORT char* EI_CALL EI_PonderHit(const char* move) {
    GUARDED(return e::PonderHit(move))
    return nullptr;
}
EI_EXPORT void EI_CALL EI_Analyse() { GUARDED(e::Analyse()) }
EI_EXPORT void EI_CALL EI_Stop() { e::Stop(); }
EI_EXPORT void EI_CALL EI_OnExit() { GUARDED(e::OnExit()) }
