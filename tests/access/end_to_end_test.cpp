// End to end up to three pieces for every generator build, through the
// object as the engines call it and through the ED_Pomix adapter.
#include "end_to_end.h"

using namespace access_test;

namespace {

class EndToEnd : public ::testing::TestWithParam<GeneratorBuild> {};

TEST_P(EndToEnd, EveryPositionUpToThreePiecesAnswersTheReference) {
    const GeneratorBuild& build = GetParam();
    RunTree tree;
    ASSERT_NO_FATAL_FAILURE(Generate(tree, build, 3));
    Tabelink* db = NewDatabase();
    ASSERT_EQ(Load(db, build.rule), 3);
    const refsolver::Solver solver(refsolver::RulesOf(build.rule), 3);
    const long checked =
        CheckEveryPosition(solver, 3, build.rule, [db](const Board& board) { return Probe(db, board.data()); });
    // Every placement of two and three pieces, each with both colours to move.
    EXPECT_EQ(checked, 2 * (3488 + 196032));

    // The adapter gives the same answers.
    plat::LibraryHandle adapter = plat::LoadLibrary("..\\Engines\\ED_Pomix.dll");
    ASSERT_NE(adapter, nullptr);
    auto bind = plat::GetProc<EI_EGDB_I_t>(adapter, "EI_EGDB_I");
    auto probe = plat::GetProc<EdProbe_I_t>(adapter, "EdProbe_I");
    ASSERT_TRUE(bind && probe);
    EXPECT_EQ(bind(build.rule, db), 3);
    CheckEveryPosition(solver, 2, build.rule, [probe](const Board& board) { return probe(board.data()); });
    plat::FreeLibrary(adapter);
}

INSTANTIATE_TEST_SUITE_P(AccessEndToEnd, EndToEnd, ::testing::ValuesIn(kGeneratorBuilds), BuildName);

}  // namespace
