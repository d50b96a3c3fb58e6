// Helpers shared by the Sovelianda engine's tests: setting up a position,
// turning engine moves into the reference generator's moves and texts, a
// snapshot of the whole engine position, and random positions rich in kings.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "board.h"
#include "draughts_reference.h"
#include "random_positions.h"

namespace sovtest {

inline const char* const kStart = "bbbbbbbbbbbb........wwwwwwwwwwwww";

// A position text from pieces such as "Wa1" (white king on a1), "bc3".
inline std::string Pos(std::initializer_list<const char*> pieces, char side) {
    std::string s(32, '.');
    for (const char* p : pieces) {
        const std::string name(p + 1);
        int index = -1;
        for (int n = 1; n <= 32; ++n)
            if (name == sov::SquareName(n)) index = n - 1;
        EXPECT_GE(index, 0) << p;
        if (index >= 0) s[index] = p[0];
    }
    return s + side;
}

inline void LoadPosition(const std::string& text) {
    static bool once = [] {
        sov::InitTables();
        return true;
    }();
    (void)once;
    sov::SetupFromText(text.c_str());
    sov::SearchPly = 0;
}

// The reference generator's square (row * 8 + column, row 0 = rank 8) of a
// square index 0..31 in position-text order.
inline int ReferenceSquare(int index) {
    static const std::vector<int> dark = rref::DarkSquares();
    return dark[index];
}

inline rref::Move ToReference(const sov::CountedMove& m) {
    rref::Move r{ReferenceSquare(sov::CellToIndex(m.FromCell())), ReferenceSquare(sov::CellToIndex(m.ToCell())), {},
                 !(m.FromCode() & sov::kKingBit) && (m.ToCode() & sov::kKingBit)};
    for (int k = 0; k < m.Captures(); ++k) r.taken.push_back(ReferenceSquare(sov::CellToIndex(m.captured[k] & 0xFF)));
    return r;
}

inline std::string HostText(const sov::CountedMove& m) {
    char text[64];
    sov::MoveToHostText(m, text, sizeof text);
    return text;
}

inline std::vector<std::string> HostTexts(const sov::MoveList& moves) {
    std::vector<std::string> out;
    for (const sov::CountedMove& m : moves) out.push_back(HostText(m));
    return out;
}

// The current engine position as a position text (read from the board).
inline std::string PositionText() {
    std::string s;
    for (int k = 0; k < 32; ++k) {
        switch (sov::Board[sov::IndexToCell(k)]) {
            case sov::kWhiteMan: s += 'w'; break;
            case sov::kWhiteKing: s += 'W'; break;
            case sov::kBlackMan: s += 'b'; break;
            case sov::kBlackKing: s += 'B'; break;
            default: s += '.';
        }
    }
    s += sov::SideColour == sov::kWhite ? 'w' : 'b';
    return s;
}

// Everything make and unmake keep: board, side, sets, counts, ply.
struct Snapshot {
    std::array<uint8_t, sov::kCells> board;
    int side, colourIndex;
    uint32_t whiteMen, blackMen, kings, total, ply;
    std::array<uint32_t, 11> counts;
    bool operator==(const Snapshot&) const = default;
};

inline Snapshot TakeSnapshot() {
    Snapshot s;
    std::copy(sov::Board, sov::Board + sov::kCells, s.board.begin());
    s.side = sov::SideColour;
    s.colourIndex = sov::ColourIndex;
    s.whiteMen = sov::WhiteMenSet;
    s.blackMen = sov::BlackMenSet;
    s.kings = sov::KingsSet;
    s.total = sov::PieceTotal;
    s.ply = sov::SearchPly;
    std::copy(sov::PieceCounts, sov::PieceCounts + 11, s.counts.begin());
    return s;
}

// Scattered pieces (1..12 a side), many of them kings; men never on their
// crowning row.
inline std::string KingRichPosition(std::mt19937& rng) { return rref::KingRichPosition(rng, 12, -1); }

// Positions of random games from the start, one per ply.
inline std::vector<std::string> RandomGamePositions(std::mt19937& rng, int games, int plies) {
    return rref::RandomGamePositions(rng, games, plies);
}

}  // namespace sovtest
