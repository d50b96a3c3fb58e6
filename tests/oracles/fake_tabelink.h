// A database object for the tests: the ten operations in their slots, Load
// and GetBaseName answering what the test sets, and the board probe
// answering through a function the test sets, recording every board.
#pragma once

#include <stdint.h>

#include <array>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tabelink.h"

namespace fakedb {

struct FakeTabelink {
    Tabelink object;  // first: the engine sees this
    int maxPieces = 6;
    std::string baseName = "Fake tables";
    std::vector<std::string> loads;
    std::function<int(const std::array<uint8_t, 32>&)> answer;
    std::mutex mutex;
    std::vector<std::array<uint8_t, 32>> boards;
};

inline FakeTabelink* Self(Tabelink* t) { return reinterpret_cast<FakeTabelink*>(t); }

inline int32_t EI_CALL Load(Tabelink* t, const char* rule) {
    Self(t)->loads.push_back(rule ? rule : "(null)");
    return Self(t)->maxPieces;
}
inline const char* EI_CALL GetBaseName(Tabelink* t) { return Self(t)->baseName.c_str(); }
inline int32_t EI_CALL GetResultByIndex(Tabelink*, int32_t, uint64_t, int32_t) { return 0; }
inline int32_t EI_CALL GetResultByTable(Tabelink*, int32_t, int32_t) { return 0; }
inline int32_t EI_CALL GetResult(Tabelink* t, const uint8_t* board, int32_t) {
    std::array<uint8_t, 32> copy;
    for (int i = 0; i < 32; ++i) copy[i] = board[i];
    FakeTabelink* self = Self(t);
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        self->boards.push_back(copy);
    }
    return self->answer ? self->answer(copy) : ResultUnknown;
}
inline int32_t EI_CALL GetTableRanked(Tabelink*, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
inline int32_t EI_CALL GetTable(Tabelink*, int32_t, int32_t, int32_t, int32_t) { return 0; }
inline int32_t EI_CALL PassThrough(Tabelink*, int32_t x) { return x; }
inline uint64_t EI_CALL GetIndex(Tabelink*, int32_t) { return 0; }

inline const TabelinkOps kOps = {Load,           GetBaseName, GetResultByIndex, GetResultByTable, GetResult,
                                 GetTableRanked, GetTable,    PassThrough,      GetIndex,         GetIndex};

inline void Init(FakeTabelink& fake) { fake.object.ops = &kOps; }

// The ProbeBoard of a PositionString seen from the side to move, derived
// from the text alone: for Black the board is turned and the colours swap.
inline std::array<uint8_t, 32> ProbeBoardOf(const std::string& position) {
    std::array<uint8_t, 32> b;
    const bool white = position[32] == 'w';
    for (int i = 0; i < 32; ++i) {
        const char c = white ? position[i] : position[31 - i];
        uint8_t v = 4;
        if (c == 'w') v = white ? 1 : 2;
        if (c == 'W') v = white ? 9 : 10;
        if (c == 'b') v = white ? 2 : 1;
        if (c == 'B') v = white ? 10 : 9;
        b[i] = v;
    }
    return b;
}

}  // namespace fakedb
