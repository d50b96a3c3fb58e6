// The engine interface exported by the Zetpel plug-in: each export hands over
// to the engine's call of the same name.
#include "engine.h"

// Each export passes its arguments straight to the zetpel function of the same name and returns
// that function's result unchanged; no check or conversion is done at this layer.
EI_EXPORT void EI_CALL EI_Initialization(SearchInfoCallback callback, int memoryMB) {
    zetpel::Initialization(callback, memoryMB);
}
EI_EXPORT const char* EI_CALL EI_GetName() { return zetpel::GetName(); }
EI_EXPORT void EI_CALL EI_NewGame() { zetpel::NewGame(); }
EI_EXPORT void EI_CALL EI_SetupBoard(const char* position) { zetpel::SetupBoard(position); }
EI_EXPORT void EI_CALL EI_SetTimeControl(int baseMinutes, int incrementMs) {
    zetpel::SetTimeControl(baseMinutes, incrementMs);
}
EI_EXPORT void EI_CALL EI_SetTime(int ownMs, int opponentMs) { zetpel::SetTime(ownMs, opponentMs); }
EI_EXPORT void EI_CALL EI_MakeMove(const char* move) { zetpel::MakeMove(move); }
// Think and PonderHit return the engine's char pointer as it is, so who owns that text and how
// long it lives are set by the engine.
EI_EXPORT char* EI_CALL EI_Think() { return zetpel::Think(); }
EI_EXPORT char* EI_CALL EI_PonderHit(const char* move) { return zetpel::PonderHit(move); }
EI_EXPORT void EI_CALL EI_Ponder() { zetpel::Ponder(); }
EI_EXPORT void EI_CALL EI_Analyse() { zetpel::Analyse(); }
EI_EXPORT void EI_CALL EI_Stop() { zetpel::Stop(); }
EI_EXPORT void EI_CALL EI_OnExit() { zetpel::OnExit(); }
