// The play-mode flags that the engine host reads: a game between the user and
// an engine, an engine match, an analysis. They are set and cleared on the
// window thread; the search-report callbacks read them on engine threads,
// so they are atomic.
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
