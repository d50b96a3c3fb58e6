// Stops from another thread: an analysis ends promptly, and a stop that
// comes before the worker has started its search is not lost.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine.h"
#include "platform.h"
#include "pomix_test_support.h"

namespace {

class PomixThreads : public ::testing::Test {
protected:
    void SetUp() override { pomix::Initialize(nullptr, 32); }
    void TearDown() override { pomix::OnExit(); }
};

TEST_F(PomixThreads, StopEndsAnAnalysis) {
    for (int i = 0; i < 20; ++i) {
        pomix::SetupBoard(pomix_test::kStart);
        std::atomic<bool> done{false};
        std::thread worker([&] {
            pomix::Analyse();
            done = true;
        });
        plat::Sleep(static_cast<uint32_t>(i % 5));
        pomix::Stop();
        // A watchdog far above any prompt stop: the analysis has no end of
        // its own for hours.
        for (int waited = 0; waited < 30000 && !done; waited += 5) plat::Sleep(5);
        EXPECT_TRUE(done.load()) << "cycle " << i;
        worker.join();
    }
}

TEST_F(PomixThreads, AStopBeforeTheWorkerStartsIsKept) {
    for (int i = 0; i < 50; ++i) {
        pomix::SetupBoard(pomix_test::kStart);
        pomix::SetTime(600000);
        pomix::Stop();  // lands before the worker's search begins
        char* result = reinterpret_cast<char*>(1);
        std::thread worker([&] { result = pomix::Think(); });
        worker.join();
        EXPECT_EQ(result, nullptr);
        std::thread analysis([] { pomix::Analyse(); });
        analysis.join();  // returns by itself: the stop still stands
    }
}

TEST_F(PomixThreads, AThinkStoppedMidSearchReturnsNothingAndPlaysNothing) {
    for (int i = 0; i < 5; ++i) {
        pomix::SetupBoard(pomix_test::kStart);
        pomix::SetTime(600000);  // minutes of budget: only the stop ends it
        char* result = reinterpret_cast<char*>(1);
        std::thread worker([&] { result = pomix::Think(); });
        plat::Sleep(static_cast<uint32_t>(20 + 10 * i));
        pomix::Stop();
        worker.join();
        EXPECT_EQ(result, nullptr);
        // The engine's board is still the host's: the opening move is found.
        pomix::SetTime(600000);
        pomix::MakeMoveText("c3d4");
        EXPECT_FALSE(pomix::OutOfStep());
    }
}

}  // namespace
