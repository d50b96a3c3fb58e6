// Helpers of the Russian move-generation tests: the engine's moves as texts
// comparable with the reference generator's, and random positions.
#pragma once

#include <random>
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

// A position with whites and blacks pieces scattered over the board, each a
// king with probability kingShare; men never stand on their own last rank.
inline std::string ScatteredPosition(std::mt19937& rng, int whites, int blacks, double kingShare) {
    std::string s(32, '.');
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto place = [&](bool white) {
        for (;;) {
            const int i = static_cast<int>(rng() % 32);
            if (s[i] != '.') continue;
            const bool king = unit(rng) < kingShare;
            // Index 0-3 is rank 8, 28-31 rank 1.
            if (!king && (white ? i < 4 : i >= 28)) continue;
            s[i] = white ? (king ? 'W' : 'w') : (king ? 'B' : 'b');
            return;
        }
    };
    for (int k = 0; k < whites; ++k) place(true);
    for (int k = 0; k < blacks; ++k) place(false);
    s += (rng() % 2) ? 'w' : 'b';
    return s;
}

}  // namespace vxtest
