// The engine calls on host-like worker threads: analysis started and stopped
// many times under a watchdog, a stop that comes before the worker has begun
// its search, an opponent move that ends a running analysis, a think
// stopped from the window thread, and getmove beside a stream of other
// hosts' commands.
#include <chrono>
#include <future>
#include <thread>

#include "board_array_calls.h"
#include "engine_calls.h"
#include "platform.h"
#include "search.h"
#include "test_support.h"

namespace {

using namespace sovtest;

// Runs call on a worker thread and waits for it, failing (and ending the
// program, since a hung search cannot be cancelled) after 30 seconds.
template <typename Call, typename Between>
auto OnWorker(Call call, Between between) {
    auto done = std::async(std::launch::async, call);
    between();
    if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "the worker did not end";
        std::abort();
    }
    return done.get();
}

class SoveliandaThreads : public ::testing::Test {
protected:
    void SetUp() override {
        sov::EngineStartup();
        sov::EI_Initialization(nullptr, 4);
        sov::EI_NewGame();
        sov::EI_SetTimeControl(0, 0);
    }
    void TearDown() override { sov::EI_OnExit(); }
};

TEST_F(SoveliandaThreads, AnalysisStartAndStopCycles) {
    std::mt19937 rng(1000);
    for (int cycle = 0; cycle < 1000; ++cycle) {
        const std::string p = cycle % 3 ? std::string(kStart) : KingRichPosition(rng);
        sov::EI_SetupBoard(p.c_str());
        const int wait = static_cast<int>(rng() % 3);
        OnWorker([] { sov::EI_Analyse(); },
                 [wait] {
                     if (wait) std::this_thread::sleep_for(std::chrono::microseconds(300 * wait));
                     sov::EI_Stop();
                 });
        ASSERT_EQ(PositionText(), p) << "analysis leaves the position";
    }
}

// The host may call EI_Stop after creating the worker but before the
// engine's search has begun: the stop must still end the search.
TEST_F(SoveliandaThreads, StopBeforeTheWorkerRuns) {
    sov::EI_SetupBoard(kStart);
    sov::EI_Stop();
    OnWorker([] { sov::EI_Analyse(); }, [] {});
    sov::EI_SetTime(10000000, 0);  // a long budget; the stop comes first
    sov::EI_Stop();
    char* text = OnWorker([] { return sov::EI_Think(); }, [] {});
    EXPECT_NE(text, nullptr);
}

TEST_F(SoveliandaThreads, OpponentMoveEndsTheAnalysis) {
    sov::EI_SetupBoard(kStart);
    OnWorker([] { sov::EI_Analyse(); },
             [] {
                 std::this_thread::sleep_for(std::chrono::milliseconds(30));
                 sov::EI_MakeMove("c3d4");  // waits for the analysis to end
                 EXPECT_EQ(sov::SoveliandaAnalysing.load(), 0);
             });
    std::string after = kStart;  // c3 on d4, Black to move
    after[21] = '.';
    after[17] = 'w';
    after[32] = 'b';
    EXPECT_EQ(PositionText(), after);
}

TEST_F(SoveliandaThreads, ThinkStoppedFromTheWindowThread) {
    sov::EI_SetTime(10000000, 0);
    char* text = OnWorker([] { return sov::EI_Think(); },
                          [] {
                              std::this_thread::sleep_for(std::chrono::milliseconds(50));
                              sov::EI_Stop();
                          });
    ASSERT_NE(text, nullptr);
    bool legal = false;
    for (const rref::Move& m : rref::Generator(rref::FromText(kStart)).LegalMoves())
        legal = legal || rref::MoveText(m) == text;
    EXPECT_TRUE(legal) << text;
}

// Only the two size commands look at whether the engine is busy; the
// others take no lock, so a getmove beside a stream of them (from another
// thread of an outside host) is never refused.
TEST_F(SoveliandaThreads, CommandsBesideGetmoveDoNotRefuseIt) {
    std::atomic<bool> done{false};
    std::thread commands([&] {
        char reply[sov::kBoardArrayTextSize];
        while (!done.load())
            for (const char* command : {"name", "about", "help", "get gametype", "get protocolversion", "set book x"})
                sov::enginecommand(command, reply);
    });
    int refused = 0;
    for (int call = 0; call < 50; ++call) {
        int board[8][8] = {};
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 8; ++y)
                if ((x + y) % 2 == 0) board[x][y] = y <= 2 ? 6 : y >= 5 ? 5 : 0;
        int playnow = 0;
        if (sov::getmove(board, 2, 0.001, nullptr, &playnow, 0, 0, nullptr) == 0) ++refused;
    }
    done = true;
    commands.join();
    EXPECT_EQ(refused, 0) << "of 50 getmove calls";
}

}  // namespace
