// End to end: a generator build writes its tables into a temporary run
// tree's ED folder, Tabelink loads them as an engine would, and every
// position of every split up to the piece count, with either colour to move,
// answers what the reference solver says.
#pragma once

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

#include "access_fixture.h"
#include "reference_solver.h"

namespace access_test {

struct GeneratorBuild {
    const char* rule;     // the rule-set name engines give to Load
    const char* folder;   // its folder under ED
    const char* program;  // the generator build that writes its tables
};

inline const GeneratorBuild kGeneratorBuilds[] = {
    {"pool", "Vorantex Pool", "VorantexConsole"},
    {"russian", "Vorantex", "VorantexConsoleLegacy"},
    {"russianlosers", "Vorantex Losers", "VorantexConsoleLosers"},
    {"brazil", "Vorantex Brazil", "VorantexConsoleBrazil"},
    {"checkers", "Vorantex Checkers", "VorantexConsoleCheckers"},
    {"checkerslosers", "Vorantex Checkers Losers", "VorantexConsoleCheckersLosers"},
};

inline void PrintTo(const GeneratorBuild& build, std::ostream* out) { *out << build.rule; }

inline std::string BuildName(const ::testing::TestParamInfo<GeneratorBuild>& info) { return info.param.rule; }

// Runs the generator in the rule set's folder, answering its prompt with n.
inline void Generate(const RunTree& tree, const GeneratorBuild& build, int n) {
    const fs::path folder = tree.EdFolder(build.folder);
    const std::string program = std::string(VORANTEX_PROGRAM_DIR) + "/" + build.program;
    const std::string command =
        "cd '" + folder.string() + "' && echo " + std::to_string(n) + " | '" + program + "' > generator.log 2>&1";
    ASSERT_EQ(system(command.c_str()), 0) << command;
    fs::remove(folder / "generator.log");
}

#ifdef VORANTEX_SHARED_TABLES_DIR
// Puts the tables the build's program wrote once for every heavy check
// (VORANTEX_SHARED_TABLES_DIR/<program>, written by the CTest fixture
// heavy_tables_<program>) into the rule set's folder.
inline void UseSharedTables(const RunTree& tree, const GeneratorBuild& build) {
    const fs::path shared = fs::path(VORANTEX_SHARED_TABLES_DIR) / build.program;
    ASSERT_TRUE(fs::is_directory(shared)) << shared << " is missing: the CTest fixture heavy_tables_" << build.program
                                          << " writes it";
    fs::copy(shared, tree.EdFolder(build.folder), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}
#endif

// The probe board of a position in real colours as the engines build it:
// with white to move byte i is square i, with black to move byte i is
// square 31 - i; the side to move's men are 1, its kings 9, the other side's
// men 2 and kings 10.
inline Board ProbeBoardOf(const refsolver::Cells& cells, int side) {
    Board board{};
    for (int i = 0; i < 32; ++i) {
        const int8_t c = cells[side > 0 ? i : 31 - i];
        if (c == refsolver::Empty) continue;
        const bool own = c * side > 0;
        const bool king = c == refsolver::WhiteKing || c == refsolver::BlackKing;
        board.b[i] = own ? (king ? SideToMoveKing : SideToMoveMan) : (king ? OtherSideKing : OtherSideMan);
    }
    return board;
}

inline int32_t ExpectedProbe(refsolver::Value v) {
    return v == refsolver::Win ? 10000 : v == refsolver::Loss ? -10000 : 0;
}

// Probes every position of 2..n pieces with both colours present, for both
// colours to move, through probe(board), and compares with the solver.
// Returns the number of positions checked; failures name a few positions.
template <typename ProbeFn>
long CheckEveryPosition(const refsolver::Solver& solver, int n, const char* rule, ProbeFn probe) {
    long checked = 0, wrong = 0;
    for (int pieces = 2; pieces <= n; ++pieces) {
        for (int white = 1; white < pieces; ++white) {
            for (int wm = 0; wm <= white; ++wm) {
                for (int bm = 0; bm <= pieces - white; ++bm) {
                    const int wk = white - wm, bk = pieces - white - bm;
                    refsolver::Solver::ForEachPlacement(wk, bk, wm, bm, [&](const refsolver::Cells& cells) {
                        for (int side : {1, -1}) {
                            ++checked;
                            const int32_t expected = ExpectedProbe(solver.ValueOf(cells, side));
                            const int32_t got = probe(ProbeBoardOf(cells, side));
                            if (got == expected) continue;
                            if (++wrong <= 5) {
                                std::string text;
                                for (int8_t c : cells) text += ".bBwW"[c == 0 ? 0 : c == -1 ? 1 : c == -2 ? 2 : c == 1 ? 3 : 4];
                                ADD_FAILURE() << rule << ": " << text << (side > 0 ? " w" : " b") << " answers " << got
                                              << ", the reference " << expected;
                            }
                        }
                    });
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0) << rule << ": positions answered wrongly out of " << checked;
    return checked;
}

}  // namespace access_test
