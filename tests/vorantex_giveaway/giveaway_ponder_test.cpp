// The give-away plug-ins driven on host-like worker threads: a game against
// random moves with pondering (the ponder worker after each engine move, the
// opponent's move through the ponder-hit worker), refereed by the tests' own
// rules, then unloading while the engine ponders; and a stop during a think.
#include <memory>
#include <random>
#include <vector>

#include "plugin_support.h"

namespace {

using namespace gaplug;

using Worker = enginetest::HostWorker;

class GiveawayPonderTest : public ::testing::TestWithParam<Build> {};

TEST_P(GiveawayPonderTest, PonderingGameAgainstRandomMoves) {
    const Build& b = GetParam();
    TempRunTree tree;
    ASSERT_TRUE(tree.Ok());
    plat::MessageBoxRecorder boxes;
    Plugin e;
    ASSERT_TRUE(e.Load(b.file));
    e.Initialization(nullptr, 4);
    e.EGDB(nullptr);
    e.NewGame();
    e.SetTimeControl(1, 0);
    std::string position = INITIAL_POSITION_STRING;  // the engine plays Black
    std::mt19937 rng(b.rules == garef::Rules::Russian ? 5 : 6);
    std::vector<std::unique_ptr<Worker>> ponders;
    for (int turn = 0; turn < 12; ++turn) {
        ponders.push_back(std::make_unique<Worker>());
        ponders.back()->Start([&e] { e.Ponder(); });
        const std::vector<garef::Move> moves = garef::Moves(b.rules, position);
        if (moves.empty()) break;
        if (rng() % 2) plat::Sleep(120);  // let the line be built, sometimes
        const std::string user = moves[rng() % moves.size()].text;
        position = garef::After(b.rules, position, user);
        e.SetTime(200, 200);
        char* reply = nullptr;
        Worker hit;
        hit.Start([&] { reply = e.PonderHit(user.c_str()); });
        ASSERT_TRUE(hit.Join());
        if (!reply) {
            EXPECT_TRUE(garef::Moves(b.rules, position).empty()) << "null only without a move: " << position;
            break;
        }
        const std::string after = garef::After(b.rules, position, reply);
        ASSERT_FALSE(after.empty()) << "illegal move " << reply << " in " << position;
        position = after;
    }
    EXPECT_TRUE(boxes.Boxes().empty());
    // Unload while the last ponder runs: stop, wait for the workers, exit.
    ponders.push_back(std::make_unique<Worker>());
    ponders.back()->Start([&e] { e.Ponder(); });
    plat::Sleep(50);
    e.Stop();
    for (auto& p : ponders) ASSERT_TRUE(p->Join()) << "the stop was lost";
    e.OnExit();
    EXPECT_TRUE(fs::exists(tree.Engines() / b.learning));
}

// A stop during a think ends it; the engine then plays on legally.
TEST_P(GiveawayPonderTest, StopDuringThink) {
    const Build& b = GetParam();
    TempRunTree tree;
    ASSERT_TRUE(tree.Ok());
    Plugin e;
    ASSERT_TRUE(e.Load(b.file));
    e.Initialization(nullptr, 4);
    e.SetupBoard(INITIAL_POSITION_STRING);
    e.SetTime(600000, 600000);  // a long budget: only the stop ends the search
    Worker think;
    think.Start([&e] { e.Think(); });
    plat::Sleep(100);
    e.Stop();
    ASSERT_TRUE(think.Join()) << "the stop was lost";
    // A fresh game goes on normally.
    e.NewGame();
    e.SetTime(200, 200);
    char* move = e.Think();
    ASSERT_NE(move, nullptr);
    EXPECT_FALSE(garef::After(b.rules, INITIAL_POSITION_STRING, move).empty()) << move;
    e.OnExit();
}

INSTANTIATE_TEST_SUITE_P(Vorantex, GiveawayPonderTest, ::testing::Values(kBuilds[1], kBuilds[2]), BuildName);

}  // namespace
