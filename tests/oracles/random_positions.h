// Random positions for checking an engine's move generator against the
// reference rules of draughts_reference.h: scattered pieces (given numbers
// of them, or rich in kings), and the positions met in random games from
// the start (men, crownings and captures mixed). The same seed gives the
// same positions.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "draughts_reference.h"

namespace rref {

// `whites` and `blacks` pieces on random squares, each a king with
// probability kingPercent / 100; no man on its own crowning row; either
// side to move.
inline std::string ScatteredPosition(std::mt19937& rng, int whites, int blacks, int kingPercent) {
    std::string s(32, '.');
    auto place = [&](int count, bool white) {
        for (int placed = 0; placed < count;) {
            const int k = static_cast<int>(rng() % 32);
            if (s[static_cast<size_t>(k)] != '.') continue;
            const bool king = static_cast<int>(rng() % 100) < kingPercent;
            // White men are crowned on squares 0..3 (rank 8), black men on 28..31.
            if (!king && (white ? k < 4 : k >= 28)) continue;
            s[static_cast<size_t>(k)] = white ? (king ? 'W' : 'w') : (king ? 'B' : 'b');
            ++placed;
        }
    };
    place(whites, true);
    place(blacks, false);
    return s + ((rng() & 1) ? 'w' : 'b');
}

// 1 to maxPerSide pieces a side, scattered as above, each a king with
// probability kingPercent / 100 (a random share from 20 to 79 percent when
// kingPercent is negative).
inline std::string KingRichPosition(std::mt19937& rng, int maxPerSide, int kingPercent) {
    const int whites = 1 + static_cast<int>(rng() % static_cast<unsigned>(maxPerSide));
    const int blacks = 1 + static_cast<int>(rng() % static_cast<unsigned>(maxPerSide));
    if (kingPercent < 0) kingPercent = 20 + static_cast<int>(rng() % 60);
    return ScatteredPosition(rng, whites, blacks, kingPercent);
}

// The positions of `games` random games from the start position, up to
// `plies` positions each (the start included), played by `rules`.
inline std::vector<std::string> RandomGamePositions(std::mt19937& rng, int games, int plies,
                                                    Rules rules = Rules::Russian) {
    std::vector<std::string> out;
    for (int g = 0; g < games; ++g) {
        Position p = FromText("bbbbbbbbbbbb........wwwwwwwwwwwww");
        for (int ply = 0; ply < plies; ++ply) {
            out.push_back(ToText(p));
            const std::vector<Move> moves = Generator(p, rules).LegalMoves();
            if (moves.empty()) break;
            p = Apply(p, moves[rng() % moves.size()]);
        }
    }
    return out;
}

}  // namespace rref
