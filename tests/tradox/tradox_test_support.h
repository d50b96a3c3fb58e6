// Helpers of the Tradox tests: positions from texts, the engine's moves in
// the shared reference's text form.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "board.h"
#include "draughts_reference.h"
#include "random_positions.h"
#include "perft.h"

namespace tradoxtest {

using namespace tradox;

inline Board BoardOf(const std::string& text, int& side) {
    Board b;
    EXPECT_TRUE(BoardFromPositionString(text.c_str(), b, side)) << text;
    return b;
}

// The reference's square index (row * 8 + column, row 0 = rank 8) of a cell.
inline int RefSquare(int cell) {
    char name[3];
    SquareName(cell, name);
    return ('8' - name[1]) * 8 + (name[0] - 'a');
}

// A move in the reference's text form ("c3:d4:e5", "+" after a crowning).
inline std::string RefText(const PackedMove& m) {
    rref::Move r;
    r.from = RefSquare(m.From());
    r.to = RefSquare(m.To());
    for (int i = 0; i < m.Captures(); ++i) r.taken.push_back(RefSquare(m.CapturedCell(i)));
    r.crowned = m.Crowns();
    return rref::MoveText(r);
}

inline std::vector<std::string> EngineMoves(const std::string& text) {
    int side;
    Board b = BoardOf(text, side);
    BuildPieceLists(b);
    MoveList moves;
    GenerateMoves(b, moves, side);
    std::vector<std::string> out;
    for (const PackedMove& m : moves) out.push_back(RefText(m));
    return out;
}

inline std::vector<std::string> ReferenceMoves(const std::string& text) {
    std::vector<std::string> out;
    for (const rref::Move& m : rref::Generator(rref::FromText(text)).LegalMoves()) out.push_back(rref::MoveText(m));
    return out;
}

inline std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// A random position rich in kings: 1..12 pieces a side, no man on its own
// crowning row.
inline std::string RandomPosition(std::mt19937& rng) { return rref::KingRichPosition(rng, 12, -1); }

}  // namespace tradoxtest
