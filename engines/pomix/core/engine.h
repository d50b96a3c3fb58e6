// The Pomix engine behind the engine interface: game state, the root search
// with its time budget and reports, move and position texts, and the
// database adapter binding. The plug-in's exports call these.
#pragma once

#include <stdint.h>

#include "engine_interface.h"

namespace pomix {

// Build identity.
const char* EngineName();  // "Pomix pool 0.39", ...
const char* RuleWord();    // "pool", "russian", "brazil"

// The adapter library the engine loads itself.
inline constexpr const char* kAdapterPath = "..\\Engines\\ED_Pomix.dll";

void Initialize(SearchInfoCallback callback, int memoryMb);
void SetSearchInfoEx(SearchInfoExCallback callback);
// Loads the adapter (path), binds its two entries and hands it the
// database; any failure leaves the engine without a database, silently.
void BindDatabase(Tabelink* database, const char* adapterPath = kAdapterPath);
bool AdapterLoaded();
void NewGame();
void SetupBoard(const char* position);
void SetTimeControl(int baseMinutes, int incrementMs);
void SetTime(int ownMs);
// The opponent's move from the host's window thread.
void MakeMoveText(const char* text);
char* Think();
char* PonderHit(const char* text);
void Analyse();
void Stop();
void OnExit();
// Frees the table and the adapter (library unload).
void Shutdown();

// After an opponent move the engine could not match, the engine's board is
// no longer the host's: no search runs and no move is played until the next
// new game or set-up.
bool OutOfStep();

// The time budget of a search, in ms from its start.
struct Budget {
    uint32_t total;      // T
    uint32_t soft;       // the first root move of an iteration ends by then
    uint32_t hard;       // the other root moves end by then
    uint32_t lastStart;  // no iteration starts after it
};
Budget ComputeBudget(int32_t remainingMs, int32_t incrementMs, int legalMoves);

// Matches a move text against the legal moves of the current position: the
// index of the move (0 when none). Reads the text only up to its end and at
// most the squares a move can have.
int MatchMoveText(const char* text);

// The principal variation from the current position (tests, analysis).
void PvText(int count, char* out, int size);

// The last search's deepest iteration finished and its score (tests).
int LastDepth();
int32_t LastScore();
// A fixed search depth instead of the clock (tests and benchmarks); 0 = off.
void SetFixedDepth(int depth);

}  // namespace pomix
