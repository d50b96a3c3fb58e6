// What an engine plug-in needs to keep its searches apart from each other:
// the hand-over from a running analysis to a call that changes the board,
// and the gate that keeps the board-array calls (getmove, islegal) away
// while an engine-interface search of the same library runs.
#pragma once

#include <atomic>
#include <mutex>
#include <shared_mutex>

namespace engine_common {

// The hand-over between an analysis and the calls that change the board
// (a new position, the opponent's move, the engine's own move). An analysis
// holds the hand-over for as long as it runs; a board change takes it for as
// long as it changes the board. A board change that finds an analysis
// running asks it to stop, through the hand-over's own stop (never the
// host's, so the think or ponder hit that follows is not broken off), and
// waits until it has ended; an analysis that starts meanwhile waits until
// the change is done and then analyses the new board. So an analysis is
// either stopped and waited for, or has not begun: never both on one board.
class AnalysisHandOver {
public:
    // Held by an analysis for its whole length.
    class Analysis {
    public:
        explicit Analysis(AnalysisHandOver& handOver) : lock_(handOver.mutex_) {}

    private:
        std::unique_lock<std::mutex> lock_;
    };

    // Held by a call while it changes the board.
    class BoardChange {
    public:
        explicit BoardChange(AnalysisHandOver& handOver) : handOver_(handOver) {
            handOver_.waiting_.fetch_add(1);
            handOver_.mutex_.lock();
            handOver_.waiting_.fetch_sub(1);
        }
        ~BoardChange() { handOver_.mutex_.unlock(); }
        BoardChange(const BoardChange&) = delete;
        BoardChange& operator=(const BoardChange&) = delete;

    private:
        AnalysisHandOver& handOver_;
    };

    // Polled by the analysis search beside the host's stop: nonzero while a
    // board change waits for the analysis to end.
    const std::atomic<int>& StopFlag() const { return waiting_; }
    bool StopWanted() const { return waiting_.load(std::memory_order_relaxed) != 0; }

private:
    std::mutex mutex_;
    std::atomic<int> waiting_{0};
};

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
