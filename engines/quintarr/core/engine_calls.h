// What the Quintarr plug-in does on each call of the engine interface. The
// plug-in's exports hand over to these; tests call them directly too.
//
// The engine keeps the game position and the side to move in it, which flips
// with every move it plays (its own or the opponent's), so analysis with
// moves of either colour keeps matching. The side the engine plays is fixed
// by the first call after a set-up: EI_Think makes it the side to move,
// EI_MakeMove the other side.
#pragma once

#include "engine_interface.h"

namespace quintarr {

struct Position;

namespace engine {

void Initialization(SearchInfoCallback callback, int hashMb);
const char* GetName();
void NewGame();
void SetupBoard(const char* position);
void SetTimeControl(int minutes, int incrementMs);
void SetTime(int ownMs, int opponentMs);
void MakeMove(const char* move);
char* Think();
void Ponder();
char* PonderHit(const char* move);
void Analyse();
void Stop();
void OnExit();

// For tests: the engine's view of the game.
struct View {
    bool setUp;          // a position has been set up
    bool outOfStep;      // an opponent move was not found since the set-up
    int sideToMove;      // 1 White, 2 Black, 0 before any set-up
    int engineSide;      // 0 until fixed after a set-up
    int pendingSide;
    bool tablePresent;
    unsigned long long tableEntries;
    char position[34];   // the game position as a PositionString
};
View GetView();

}  // namespace engine
}  // namespace quintarr
