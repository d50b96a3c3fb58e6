// What Zetpel does on each call of the engine interface, and its console
// diagnostics on standard output: the board diagram with a check of the
// piece lists around every opponent move, the table loading lines and the
// chosen move after every search.
#pragma once

#include "engine_interface.h"

namespace zetpel {

// Start position, tables loaded when not yet there, evaluator tables rebuilt.
void ResetEngine();
void PrintBoard();
// The think budget in ms from the remaining time and increment.
int ThinkBudgetMs(int remainingMs, int incrementMs);
// True after an opponent move the engine could not find, until the next new
// game or set-up: the engine then neither searches nor plays.
bool OutOfStep();

void Initialization(SearchInfoCallback callback, int memoryMb);
const char* GetName();
void NewGame();
void SetupBoard(const char* position);
void SetTimeControl(int baseMinutes, int incrementMs);
void SetTime(int ownMs, int opponentMs);
void MakeMove(const char* move);
char* Think();
char* PonderHit(const char* move);
void Ponder();
void Analyse();
void Stop();
void OnExit();

}  // namespace zetpel
