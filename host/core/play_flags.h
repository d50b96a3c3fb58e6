// The play-mode flags and the two play options.
//
// The three engine modes (a game between the user and an engine, an engine
// match, an analysis) are set and cleared on the window thread; the
// search-report callbacks read them on engine threads, so they are atomic.
// UnloadEngines clears all three. The set-up mode and the options are read
// and written on the window thread only.
#pragma once

#include <atomic>

// A game between the user and an engine runs.
extern std::atomic<bool> VsEngineMode;
// An engine match runs.
extern std::atomic<bool> MatchMode;
// An engine analyses the board position.
extern std::atomic<bool> AnalysisMode;

// True when any of the three is on.
inline bool AnyEngineModeOn() { return VsEngineMode.load() || MatchMode.load() || AnalysisMode.load(); }

// The board is being edited: board input edits the position, and a game
// started against an engine starts from the board instead of the initial
// position. Set and cleared by the commands.
extern bool SetupMode;

// The engine thinks on the user's time in a game against the user (on at
// every start, not stored). A change takes effect from the engine's next
// move: the user's move goes to EI_PonderHit exactly when a ponder search was
// started for that turn.
extern bool PonderingOn;
// The move sound on the engines' moves (on at every start, not stored).
extern bool MoveSoundOn;
