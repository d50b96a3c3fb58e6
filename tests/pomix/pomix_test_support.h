// Helpers for the Pomix tests: every move in one neutral form (PositionString
// square indexes 0..31), so that the engine's moves can be compared with the
// shared reference rules and with the host's generator.
#pragma once

#include <stdint.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "board.h"
#include "draughts_reference.h"
#include "random_positions.h"

namespace pomix_test {

inline constexpr const char* kStart = "bbbbbbbbbbbb........wwwwwwwwwwwww";

inline rref::Rules ReferenceRules() {
    switch (pomix::kRules) {
        case pomix::kBrazil: return rref::Rules::Brazil;
        case pomix::kRussian: return rref::Rules::Russian;
        default: return rref::Rules::Pool;
    }
}

inline const char* BuildName() {
    switch (pomix::kRules) {
        case pomix::kBrazil: return "brazil";
        case pomix::kRussian: return "russian";
        default: return "pool";
    }
}

// A move as squares of PositionString order.
struct NeutralMove {
    int from;
    int to;
    std::vector<int> taken;
    bool crowned;
    auto operator<=>(const NeutralMove&) const = default;
};

inline std::string Describe(const NeutralMove& m) {
    std::string s = std::to_string(m.from);
    for (int t : m.taken) s += ":" + std::to_string(t);
    s += "-" + std::to_string(m.to) + (m.crowned ? "+" : "");
    return s;
}

inline std::string Describe(const std::vector<NeutralMove>& moves) {
    std::string s;
    for (const NeutralMove& m : moves) s += Describe(m) + " ";
    return s;
}

// PositionString square of an engine cell.
inline int SquareOfEngineCell(int cell) {
    for (int k = 0; k < 32; ++k)
        if (pomix::PositionOrderIndex[k] == cell) return k;
    return -1;
}

// PositionString square of a reference square (row * 8 + column).
inline int SquareOfReference(int s) {
    const std::vector<int> dark = rref::DarkSquares();
    return static_cast<int>(std::find(dark.begin(), dark.end(), s) - dark.begin());
}

inline std::vector<NeutralMove> EngineMoves(const std::string& position) {
    pomix::LoadPosition(position.c_str());
    const int n = pomix::GenerateMoves();
    std::vector<NeutralMove> out;
    const pomix::PlyRecord& ply = pomix::CurrentPly();
    for (int i = 1; i <= n; ++i) {
        const pomix::MoveRecord& m = ply.moves[i];
        NeutralMove nm{SquareOfEngineCell(m.from), SquareOfEngineCell(m.to), {}, m.before != m.after};
        for (int j = 1; j <= m.n; ++j) nm.taken.push_back(SquareOfEngineCell(m.captured[j]));
        out.push_back(nm);
    }
    std::sort(out.begin(), out.end());
    return out;
}

inline std::vector<NeutralMove> ReferenceMoves(const std::string& position) {
    std::vector<NeutralMove> out;
    for (const rref::Move& m : rref::Generator(rref::FromText(position), ReferenceRules()).LegalMoves()) {
        NeutralMove nm{SquareOfReference(m.from), SquareOfReference(m.to), {}, m.crowned};
        for (int t : m.taken) nm.taken.push_back(SquareOfReference(t));
        out.push_back(nm);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Random legal positions rich in kings: 1..8 pieces a side, men never on
// their crowning row, about half of them kings.
inline std::string RandomPosition(std::mt19937& rng, int kingPercent = 50) {
    return rref::KingRichPosition(rng, 8, kingPercent);
}

// Positions reached by random play from the start (men and crowning
// captures mixed), per the reference rules of the build.
inline std::vector<std::string> RandomGamePositions(std::mt19937& rng, int games, int maxPlies) {
    return rref::RandomGamePositions(rng, games, maxPlies, ReferenceRules());
}

}  // namespace pomix_test
