// The Pomix tree search: a capture-and-promotion quiescence search and a
// principal-variation alpha-beta search.
#pragma once

#include <stdint.h>

#include <atomic>

namespace pomix {

// The host's stop request (EI_Stop, EI_OnExit). Cleared only by the calls of
// the host's window thread that come before a search, so a stop that comes
// before the search starts is never lost.
extern std::atomic<bool> EngineStopped;
// The search's own time-out, set by the node search when the deadline
// passes; cleared at the start of each search on the searching thread.
extern std::atomic<bool> TimedOut;
inline bool SearchStopped() {
    return EngineStopped.load(std::memory_order_relaxed) || TimedOut.load(std::memory_order_relaxed);
}

// Milliseconds since the search started; the deadline is an offset from it.
extern uint32_t SearchStartTick;
extern uint32_t SearchDeadline;
uint32_t ElapsedMs();

int32_t Quiescence(int32_t alpha, int32_t beta);
int32_t Search(int32_t alpha, int32_t beta, int depth, int pvNode, int pruneOk, int dbExact, int depthFloor);

}  // namespace pomix
