// Helpers of the Russian move-generation tests: the engine's moves as texts
// comparable with the reference generator's.
#pragma once

#include <string>
#include <vector>

#include "draughts_reference.h"
#include "test_support.h"

namespace vxtest {

// The move's FullMoveText, with "+" after it when its promotion byte is set
// (the same form as rref::MoveText).
inline std::string RussianText(const MoveRecord& m) { return TextOf(m) + (m.promotion ? "+" : ""); }

inline std::vector<std::string> RussianTextsFrom(const MoveRecord* first) {
    std::vector<std::string> out;
    for (const MoveRecord* m = first; m < MoveStackFree; ++m) out.push_back(RussianText(*m));
    return out;
}

// The engine's captures or quiet moves of the side to move, in generation
// order.
inline std::vector<std::string> GenerateRussian(bool captures) {
    ResetMoveList();
    if (SideToMove)
        captures ? GenWhiteCapturesRussian() : GenWhiteMovesRussian();
    else
        captures ? GenBlackCapturesRussian() : GenBlackMovesRussian();
    return RussianTextsFrom(MoveStack);
}

inline std::vector<std::string> ReferenceTexts(const std::vector<rref::Move>& moves) {
    std::vector<std::string> out;
    for (const rref::Move& m : moves) out.push_back(rref::MoveText(m));
    return out;
}

inline std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace vxtest
