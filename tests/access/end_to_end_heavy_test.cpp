// End to end up to four pieces for every generator build: every position of
// the 41 tables, with either colour to move. The tables are the ones the
// build's program wrote for every heavy check.
#include "end_to_end.h"

using namespace access_test;

namespace {

class EndToEndHeavy : public ::testing::TestWithParam<GeneratorBuild> {};

TEST_P(EndToEndHeavy, EveryPositionUpToFourPiecesAnswersTheReference) {
    const GeneratorBuild& build = GetParam();
    RunTree tree;
    ASSERT_NO_FATAL_FAILURE(UseSharedTables(tree, build));
    Tabelink* db = NewDatabase();
    ASSERT_EQ(Load(db, build.rule), 4);
    const refsolver::Solver solver(refsolver::RulesOf(build.rule), 4);
    const long checked =
        CheckEveryPosition(solver, 4, build.rule, [db](const Board& board) { return Probe(db, board.data()); });
    EXPECT_EQ(checked, 2 * (3488 + 196032 + 6209316));
}

INSTANTIATE_TEST_SUITE_P(AccessEndToEnd, EndToEndHeavy, ::testing::ValuesIn(kGeneratorBuilds), BuildName);

}  // namespace
