// Helpers shared by the Quintarr core tests: positions from texts, moves in
// the shared reference's terms.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bitboard.h"
#include "draughts_reference.h"
#include "moves.h"
#include "next_random.h"

namespace qtest {

using namespace quintarr;

// The keys are drawn once per test program, from a freshly seeded generator.
inline void InitKeysOnce() {
    static const bool done = [] {
        SeedRandomGenerator();
        InitTables();
        return true;
    }();
    (void)done;
}

inline Mask Sq(const char* name) { return quintarr::SquareFromName(name); }

// The reference's square index (row 0 = rank 8) of an engine bit number.
inline int RefSquare(int bit) { return (7 - bit / 8) * 8 + bit % 8; }

struct Placed {
    Position pos;
    int side;
};

inline Placed FromText(const std::string& text) {
    InitKeysOnce();
    Placed s{};
    EXPECT_TRUE(ParsePositionString(text.c_str(), &s.pos, &s.side));
    return s;
}

// A position text from pieces such as "wc3" or "Bh8".
inline std::string Text(const std::vector<std::string>& pieces, char side) { return rref::PositionText(pieces, side); }

inline rref::Move ToReference(const Position& before, const Move& m) {
    rref::Move r{RefSquare(m.path.from), RefSquare(m.path.to), {}, false};
    for (int k = 0; k < m.path.count; ++k) r.taken.push_back(RefSquare(m.path.captured[k]));
    const Mask from = Mask{1} << m.path.from, to = Mask{1} << m.path.to;
    r.crowned = !(before.kings & from) && (m.pos.kings & to);
    return r;
}

inline std::vector<std::string> MoveTexts(const Placed& s) {
    MoveList list;
    const int n = GenerateLegalMoves(s.pos, s.side, list);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(rref::MoveText(ToReference(s.pos, list[i])));
    return out;
}

}  // namespace qtest
