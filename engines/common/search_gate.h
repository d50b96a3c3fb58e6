// What an engine plug-in needs to keep its searches apart from each other:
// the hand-over from a running analysis to a window-thread call, and the
// gate that keeps the board-array calls (getmove, islegal) away while an
// engine-interface search of the same library runs.
#pragma once

#include <atomic>
#include <mutex>
#include <shared_mutex>

#include "platform.h"

namespace engine_common {

// Asks a running analysis to stop and waits, in 10 ms sleeps, until its
// flag clears. Called by the window-thread calls that change the board
// (a new position, the opponent's move) before they touch it. The stop
// request stays set: the caller clears it when the call is one that comes
// before a search.
template <typename AnalysingFlag, typename StopFlag>
void StopAndWaitForAnalysis(const std::atomic<AnalysingFlag>& analysing, std::atomic<StopFlag>& stop) {
    if (!analysing.load()) return;
    stop.store(StopFlag(1));
    while (analysing.load()) plat::Sleep(10);
}

// The board, table and move record of an engine are shared by its engine
// interface and its board-array interface. An engine-interface search (and
// a window-thread call that changes the engine's position or table) holds
// the gate shared for as long as it runs; several may hold it at once (a
// ponder search ends while the ponder-hit call that follows it has begun).
// A board-array call only tries to take the gate alone: while any holder
// runs it is refused at once. A search that starts while a board-array call
// holds the gate waits for that call to end.
class SearchGate {
public:
    // Held for the length of an engine-interface search or board change.
    class Use {
    public:
        explicit Use(SearchGate& gate) : lock_(gate.mutex_) {}

    private:
        std::shared_lock<std::shared_mutex> lock_;
    };

    // A board-array call: Admitted() is false while an engine-interface
    // search runs, and the call then answers 0 without touching anything.
    class BoardArrayCall {
    public:
        explicit BoardArrayCall(SearchGate& gate) : lock_(gate.mutex_, std::try_to_lock) {}
        bool Admitted() const { return lock_.owns_lock(); }

    private:
        std::unique_lock<std::shared_mutex> lock_;
    };

private:
    std::shared_mutex mutex_;
};

}  // namespace engine_common
