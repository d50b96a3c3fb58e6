// The engine's database binding through the ED_Pomix adapter: absent,
// incomplete, with a fake database object, and with the real Tabelink over
// tables that the generator build of the engine's rule set writes into a
// temporary run tree. The engine's probes must equal direct probes of the
// database with the probe board built from the position text.
#include <gtest/gtest.h>

#include <random>

#include "board.h"
#include "end_to_end.h"
#include "engine.h"
#include "evaluate.h"
#include "fake_tabelink.h"
#include "pomix_test_support.h"

#ifndef POMIX_TABLE_PIECES
#define POMIX_TABLE_PIECES 3
#endif

namespace {

using access_test::RunTree;

const access_test::GeneratorBuild& BuildOfThisEngine() {
    for (const auto& b : access_test::kGeneratorBuilds)
        if (std::string(b.rule) == pomix::RuleWord()) return b;
    throw std::runtime_error("no generator build");
}

// A random position of the given number of pieces, both colours present.
std::string RandomSmallPosition(std::mt19937& rng, int pieces, bool menAnywhere = false) {
    std::string s(32, '.');
    const int white = 1 + static_cast<int>(rng() % (pieces - 1));
    for (int i = 0; i < pieces; ++i) {
        const bool isWhite = i < white;
        while (true) {
            const int k = static_cast<int>(rng() % 32);
            if (s[k] != '.') continue;
            const bool king = rng() % 2;
            if (!king && !menAnywhere && (isWhite ? k < 4 : k >= 28)) continue;
            s[k] = isWhite ? (king ? 'W' : 'w') : (king ? 'B' : 'b');
            break;
        }
    }
    return s + ((rng() & 1) ? 'w' : 'b');
}

class PomixAdapter : public ::testing::Test {
protected:
    void SetUp() override {
        pomix::Initialize(nullptr, 32);
        fakedb::Init(fake);
    }
    void TearDown() override { pomix::OnExit(); }
    fakedb::FakeTabelink fake;
};

TEST_F(PomixAdapter, AbsentOrIncompleteAdapterMeansNoDatabase) {
    RunTree tree;
    for (const char* path : {"..\\Engines\\NoSuchAdapter.dll", "..\\Engines\\Tabelink.dll"}) {
        pomix::BindDatabase(&fake.object, path);
        EXPECT_FALSE(pomix::AdapterLoaded()) << path;
        EXPECT_EQ(pomix::DbPieceLimit.load(), 0) << path;
        pomix::SetupBoard("...............b.........W.....w");
        EXPECT_EQ(pomix::ProbeEndgameDatabase(), ResultUnknown);
    }
    EXPECT_TRUE(fake.loads.empty());
    EXPECT_TRUE(fake.boards.empty());
}

TEST_F(PomixAdapter, FakeDatabaseObjectThroughTheRealAdapter) {
    RunTree tree;
    fake.maxPieces = 5;
    fake.answer = [](const std::array<uint8_t, 32>& b) { return b[0] == EmptyProbeSquare ? ResultWin : ResultLoss; };
    pomix::BindDatabase(&fake.object);
    ASSERT_TRUE(pomix::AdapterLoaded());
    ASSERT_EQ(fake.loads, std::vector<std::string>{pomix::RuleWord()});
    EXPECT_EQ(pomix::DbPieceLimit.load(), 5);

    std::mt19937 rng(11);
    for (int i = 0; i < 300; ++i) {
        const std::string position = RandomSmallPosition(rng, 2 + static_cast<int>(rng() % 5));
        pomix::LoadPosition(position.c_str());
        fake.boards.clear();
        const int32_t got = pomix::ProbeEndgameDatabase();
        const int pieces = static_cast<int>(32 - std::count(position.begin(), position.begin() + 32, '.'));
        if (pieces > 5) {
            EXPECT_EQ(got, ResultUnknown) << position;
            EXPECT_TRUE(fake.boards.empty());
            continue;
        }
        ASSERT_EQ(fake.boards.size(), 1u) << position;
        EXPECT_EQ(fake.boards[0], fakedb::ProbeBoardOf(position)) << position;
        EXPECT_EQ(got, fake.boards[0][0] == EmptyProbeSquare ? ResultWin : ResultLoss);
    }

    // A search in database territory asks the database.
    fake.boards.clear();
    pomix::SetupBoard("....b........................W..w");  // black a7, white king c1
    pomix::SetFixedDepth(4);
    char* move = pomix::Think();
    EXPECT_NE(move, nullptr);
    pomix::SetFixedDepth(0);
    EXPECT_FALSE(fake.boards.empty()) << (move ? move : "null") << " " << pomix::DbPieceLimit.load();

    // No object: the adapter answers nothing and the engine asks nothing.
    pomix::BindDatabase(nullptr);
    EXPECT_EQ(pomix::DbPieceLimit.load(), 0);
    // After the exit call nothing is asked either.
    pomix::BindDatabase(&fake.object);
    EXPECT_EQ(pomix::DbPieceLimit.load(), 5);
    pomix::OnExit();
    fake.boards.clear();
    pomix::Initialize(nullptr, 32);
    pomix::SetupBoard("...............b.........W.....w");
    EXPECT_EQ(pomix::ProbeEndgameDatabase(), ResultUnknown);
    EXPECT_TRUE(fake.boards.empty());
}

TEST_F(PomixAdapter, RealTablesAnswerTheEngineAsTheyAnswerDirectly) {
    RunTree tree;
    const access_test::GeneratorBuild& build = BuildOfThisEngine();
#ifdef VORANTEX_SHARED_TABLES_DIR
    // The heavy variant reads the four-piece tables written once for every
    // heavy check.
    access_test::UseSharedTables(tree, build);
#else
    access_test::Generate(tree, build, POMIX_TABLE_PIECES);
#endif
    Tabelink* db = access_test::NewDatabase();
    pomix::BindDatabase(db);
    ASSERT_TRUE(pomix::AdapterLoaded());
    ASSERT_EQ(pomix::DbPieceLimit.load(), POMIX_TABLE_PIECES);

    std::mt19937 rng(17);
    int answered = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::string position = RandomSmallPosition(rng, 2 + static_cast<int>(rng() % (POMIX_TABLE_PIECES - 1)));
        pomix::LoadPosition(position.c_str());
        const std::array<uint8_t, 32> board = fakedb::ProbeBoardOf(position);
        const int32_t direct = access_test::Probe(db, board.data());
        ASSERT_EQ(pomix::ProbeEndgameDatabase(), direct) << position;
        if (direct != ResultUnknown) ++answered;
    }
    EXPECT_GT(answered, 3000) << "the tables answer the positions of their size";

    // Men on their crowning rows are never asked about.
    std::string s(32, '.');
    s[1] = 'w';  // d8
    s[30] = 'b';  // e1
    pomix::SetupBoard((s + "w").c_str());
    EXPECT_EQ(pomix::ProbeEndgameDatabase(), ResultUnknown);
}

}  // namespace
