// The engine interface of the Sovelianda engine: what each EI_* export does.
// The plug-in exports these under the same names with C linkage; the tests
// call them here directly.
//
// Threads: EI_Think, EI_PonderHit and EI_Analyse run on the host's workers,
// every other call on its window thread. EI_Stop only sets the stop flag.
// The stop flag is cleared only by the window-thread calls that come before
// every search (EI_NewGame, EI_SetupBoard, EI_SetTime, EI_MakeMove), so a
// stop that arrives before a worker's search has begun is never lost.
//
// Out of step: after an opponent move the engine does not find ("move not
// found"), its board no longer follows the host's; EI_Think, EI_PonderHit
// and EI_Analyse then do nothing (null) until the next EI_NewGame or
// EI_SetupBoard, or a board-array call that puts a position of its own on
// the board (getmove, islegal).
#pragma once

#include <atomic>

#include "engine_interface.h"
#include "search_gate.h"

namespace sov {

enum : int { kMoveTextSize = 128, kAnalysisLimitMs = 2000000 };

extern std::atomic<int> SoveliandaStopFlag;
extern std::atomic<int> SoveliandaAnalysing;
extern std::atomic<int> SoveliandaRemainingMs;  // a search reads them as it starts;
extern std::atomic<int> SoveliandaIncrementMs;  // another host may set them meanwhile
extern char SoveliandaMoveText[kMoveTextSize];
extern bool OutOfStep;
// Held by every engine-interface search and by the window-thread calls that
// change the board or the table; getmove and islegal are refused while it
// is held.
extern engine_common::SearchGate SoveliandaGate;
// Held by an analysis for its whole length and by every call that changes
// the board (set-up, the opponent's move, a think or ponder hit that plays
// the engine's move): such a call stops a running analysis through the
// hand-over's own stop, never SoveliandaStopFlag, and waits for it.
extern engine_common::AnalysisHandOver SoveliandaHandOver;

extern const char* const kEngineName;     // "Sovelianda 1.01"
extern const char* const kMoveNotFound;   // the box text for an unknown opponent move

// The library entry's start-up: tables and a table of the start-up size.
void EngineStartup();

// The time budget of EI_Think in milliseconds; a negative clock or
// increment counts as 0.
int ThinkBudgetMs(int remainingMs, int incrementMs);

void EI_Initialization(SearchInfoCallback callback, int memoryMB);
const char* EI_GetName();
void EI_EGDB(Tabelink* db);
void EI_NewGame();
void EI_SetupBoard(const char* position);
void EI_SetTimeControl(int minutes, int incrementMs);
void EI_SetTime(int ownMs, int opponentMs);
void EI_MakeMove(const char* move);
char* EI_Think();
char* EI_PonderHit(const char* move);
void EI_Ponder();
void EI_Analyse();
void EI_Stop();
void EI_OnExit();

}  // namespace sov
