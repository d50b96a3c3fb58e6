// A probe entry for the core tests: the engine's adapter entry pointed at a
// function that answers what the test sets and counts the calls.
#pragma once

#include <array>
#include <functional>

#include "evaluate.h"
#include "hash_table.h"

namespace pomix_test {

inline std::function<int(const std::array<uint8_t, 32>&)> ProbeAnswer;
inline int ProbeCalls = 0;

inline int32_t EI_CALL FakeProbe(const uint8_t* board) {
    ++ProbeCalls;
    std::array<uint8_t, 32> b;
    for (int i = 0; i < 32; ++i) b[i] = board[i];
    return ProbeAnswer ? ProbeAnswer(b) : ResultUnknown;
}

// Installs the fake probe with a piece limit; removes it when done.
struct ProbeScope {
    ProbeScope(int limit, std::function<int(const std::array<uint8_t, 32>&)> answer) {
        ProbeAnswer = std::move(answer);
        ProbeCalls = 0;
        pomix::ProbeEntry.store(FakeProbe);
        pomix::DbPieceLimit.store(limit);
    }
    ~ProbeScope() {
        pomix::ProbeEntry.store(nullptr);
        pomix::DbPieceLimit.store(0);
        ProbeAnswer = nullptr;
    }
};

}  // namespace pomix_test
