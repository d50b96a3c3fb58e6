/*
 * Defines the mode flags, all off at start, and both options on.
 */
#include "play_flags.h"

std::atomic<bool> VsEngineMode{false};
std::atomic<bool> MatchMode{false};
std::atomic<bool> AnalysisMode{false};
bool SetupMode = false;
bool PonderingOn = true;
bool MoveSoundOn = true;
