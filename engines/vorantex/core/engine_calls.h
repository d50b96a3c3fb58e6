// What the engine does on each call of the engine interface, and its
// pondering. The plug-in exports these under the same names with C linkage;
// the tests call them here directly.
//
// Threads: EI_Think and EI_Analyse run on the host's think worker, EI_Ponder
// on its ponder worker and EI_PonderHit on its ponder-hit worker; every
// other call comes from the host's window thread. The ponder search and
// the ponder-hit call may run at the same time; they meet through a small
// hand-shake (a mutex over the few state words, and atomic flags that the
// waiting side polls every 10 ms), so that the board has one owner at any
// time and the engine's board matches the host's whenever a call returns.
#pragma once

#include <atomic>

#include "engine_interface.h"
#include "search.h"
#include "search_gate.h"

namespace vorantex {

enum : int {
    kPredictedSteps = 16,
    kLineTextSize = 1024,
    kEngineMoveTextSize = 128,
};

// One step of the predicted line: the opponent's move and the engine's reply.
struct PredictedStep {
    char opponentText[kEngineMoveTextSize];
    MoveRecord opponentMove;
    char engineText[kEngineMoveTextSize];
    MoveRecord engineMove;
};

// The predicted line from step LineStart to step LineEnd; LineStart >
// LineEnd means there is no live line. While a line is live the engine's
// board stands after step LineEnd's opponent move, ahead of the host's.
extern PredictedStep PredictedLine[kPredictedSteps];
extern int LineStart;
extern int LineEnd;
// "( " and the texts of the line from LineStart on, each followed by a
// blank, without the engine's reply of the last step, then ") "; empty
// without a line. Steps that do not fit are left out.
extern char PredictedLineText[kLineTextSize];
void BuildPredictedLineText();

// The ponder call is building its line / runs.
extern std::atomic<bool> LineBuilding;
extern std::atomic<bool> PonderBusy;

// The move text that EI_Think and EI_PonderHit return.
extern char EngineMoveText[kEngineMoveTextSize];

// Sleeps 10 ms at a time while the flag is set.
void WaitWhileBusy(const std::atomic<bool>& flag);

// Held by every engine-interface search (think, ponder, ponder hit,
// analysis) and by the window-thread calls that change the board or the
// table; getmove is refused while it is held.
extern engine_common::SearchGate EngineGate;

// Finds the move among the side to move's moves (exact text) and plays it
// on the board; shows "Vorantex: move not found" with the text as caption
// and changes nothing when there is none. The caller holds the analysis
// hand-over (EngineHandOver, search.h), so no analysis runs.
bool ApplyMoveText(const char* move);

// When the side to move has exactly one move: writes its text into text,
// copies its record, plays it. Otherwise text is empty. Returns the number
// of moves.
int TakeForcedMove(char* text, MoveRecord* record);

// Ends a running ponder search and takes the predicted line back, so that
// the board is the host's again. learn: learn from the ponder search's
// score first (a mispredicted opponent move).
void AbandonPonderLine(bool learn);

// After getmove has put a position of its own on the board: the predicted
// line and the out-of-step mark of the engine interface belong to the old
// one, so they go, and the next engine-interface call finds the engine as
// after a new position. Only while getmove holds the engine alone.
void ForgetEngineInterfacePosition();

// ---- The engine interface ---------------------------------------------------------

void EI_Initialization(SearchInfoCallback callback, int memoryMB);
void EI_SetSearchInfoEx(SearchInfoExCallback callback);
const char* EI_GetName();
void EI_EGDB(Tabelink* database);
void EI_NewGame();
void EI_SetupBoard(const char* position);
void EI_SetTimeControl(int baseMinutes, int incrementMs);
void EI_SetTime(int ownMs, int opponentMs);
void EI_MakeMove(const char* move);
char* EI_Think();
void EI_Ponder();
char* EI_PonderHit(const char* move);
void EI_Analyse();
void EI_Stop();
void EI_OnExit();

}  // namespace vorantex
