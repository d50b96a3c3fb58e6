// What the Tradox plug-in does on each call of the engine interface and of
// the board-array interface. The plug-in's exports hand over to these.
//
// Limits of this engine (the sound behaviour at its boundary):
// - A PositionString is read up to its end; one shorter than 33 characters,
//   or with more than 12 pieces of a colour, is refused: the engine then
//   has no position and EI_Think returns null until the next good set-up.
//   An unknown square character leaves that square unusable.
// - After "Tradox: move not found" the engine is out of step: EI_Think and
//   EI_PonderHit return null and EI_MakeMove does nothing until the next
//   EI_NewGame or EI_SetupBoard.
// - EI_Think and EI_PonderHit return null when the side has no move.
// - The host's stop request is cleared only by EI_NewGame, EI_SetupBoard,
//   EI_MakeMove, EI_SetTimeControl and EI_SetTime (window-thread calls that
//   come before every search), never on a worker: not by a search, and not
//   by the opponent's move that EI_PonderHit plays before its search.
// - Board-array calls refuse (0, array and record untouched) a null board,
//   a colour other than 1 or 2, a dark square holding other than 0, 5, 6,
//   9, 10, more than 12 pieces of a colour, and a time that is not a number;
//   other times are clamped to 0 .. 24 h. A null playnow means no outside
//   stop; *playnow is only read. A null record is not written. The report
//   buffer str, when not null, must hold kBoardArrayTextSize bytes; replies
//   of enginecommand never exceed it. They also refuse while an
//   engine-interface call (a think, a ponder hit, an analysis, or a
//   window-thread call that changes the position) holds the engine.
#pragma once

#include "board_array.h"
#include "engine_interface.h"

namespace tradox {

enum : int {
    kMoveTextSize = 128,
    kBoardArrayTextSize = 256,
    kBoardArrayMaxHashMB = 128,
};

void EI_Initialization(SearchInfoCallback callback, int memoryLimitMb);
const char* EI_GetName();
void EI_EGDB(Tabelink* db);
void EI_NewGame();
void EI_SetupBoard(const char* position);
void EI_SetTimeControl(int minutes, int incrementMs);
void EI_SetTime(int ownMs, int opponentMs);
void EI_MakeMove(const char* move);
char* EI_Think();
void EI_Ponder();
char* EI_PonderHit(const char* move);
void EI_Analyse();
void EI_Stop();
void EI_OnExit();

int islegal(int board[8][8], int color, int from, int to, HostMoveRecord* move);
int getmove(int board[8][8], int color, double maxtime, char* str, int* playnow, int info, int moreinfo,
            HostMoveRecord* move);
int enginecommand(const char* command, char* reply);

// For the tests: the think budget the next EI_Think would use, the engine
// position as a PositionString (33 characters and NUL), whether the engine
// is out of step, and the release done at unload.
long long ThinkBudgetMs();
void CurrentPosition(char out[34]);
bool OutOfStep();
void ReleaseEngine();

}  // namespace tradox
