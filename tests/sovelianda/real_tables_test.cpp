// The engine's database probe against real Russian tables: the generator
// writes the tables of up to three pieces into a temporary run tree, the
// access library loads them through the engine's own binding, and for
// every position the engine's probe (its board set up from the position
// text) answers what the independent reference solver says, and what a
// direct probe of the object says.
#include "database.h"
#include "end_to_end.h"
#include "board.h"

using namespace access_test;

namespace {

std::string TextOf(const refsolver::Cells& cells, int side) {
    std::string text;
    for (int8_t c : cells)
        text += c == refsolver::WhiteMan    ? 'w'
                : c == refsolver::WhiteKing ? 'W'
                : c == refsolver::BlackMan  ? 'b'
                : c == refsolver::BlackKing ? 'B'
                                            : '.';
    return text + (side > 0 ? 'w' : 'b');
}

TEST(SoveliandaRealTables, EngineProbesAnswerTheReference) {
    RunTree tree;
    const GeneratorBuild* russian = nullptr;
    for (const GeneratorBuild& b : kGeneratorBuilds)
        if (std::string(b.rule) == "russian") russian = &b;
    ASSERT_NE(russian, nullptr);
    ASSERT_NO_FATAL_FAILURE(Generate(tree, *russian, 3));
    Tabelink* db = NewDatabase();

    sov::InitTables();
    sov::BindDatabase(db);
    ASSERT_EQ(sov::DbPieceLimit, 3);
    EXPECT_FALSE(sov::NoCapturesMode);

    const refsolver::Solver solver(refsolver::RulesOf("russian"), 3);
    long checked = 0, wrong = 0;
    for (int pieces = 2; pieces <= 3; ++pieces)
        for (int white = 1; white < pieces; ++white)
            for (int wm = 0; wm <= white; ++wm)
                for (int bm = 0; bm <= pieces - white; ++bm)
                    refsolver::Solver::ForEachPlacement(
                        white - wm, pieces - white - bm, wm, bm, [&](const refsolver::Cells& cells) {
                            for (int side : {1, -1}) {
                                const std::string text = TextOf(cells, side);
                                sov::SetupFromText(text.c_str());
                                const int engine = sov::ProbeEndgameDb();
                                const int direct = Probe(db, ProbeBoardOf(cells, side).data());
                                const int expected = ExpectedProbe(solver.ValueOf(cells, side));
                                ++checked;
                                if (engine == expected && engine == direct) continue;
                                if (++wrong <= 5)
                                    ADD_FAILURE() << text << ": engine " << engine << ", direct " << direct
                                                  << ", reference " << expected;
                            }
                        });
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(checked, 2 * (3488 + 196032));
    sov::BindDatabase(nullptr);
    sov::SoveliandaDb = nullptr;
}

}  // namespace
