// Hundreds of load / start / stop / unload cycles with random timing, within
// the engine contract (one search of an engine at a time, except a ponder
// search overlapped by the ponder hit). Nothing may hang, leak or race, and
// no message of an unloaded engine may reach the window.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "engine_host.h"
#include "play_flags.h"
#include "run_tree.h"

namespace {

// Ends the process when the test takes far too long: a hang fails at once
// instead of at the test driver's timeout.
class Watchdog {
public:
    explicit Watchdog(int seconds)
        : thread_([this, seconds] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!done_.wait_for(lock, std::chrono::seconds(seconds), [this] { return finished_; })) {
                  fprintf(stderr, "engine stress test hangs\n");
                  abort();
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

struct Random {
    uint32_t state;
    uint32_t Next(uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    }
};

// Loading an instrumented plug-in costs far more under the sanitizers: fewer
// cycles there keep the run short.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kCycles = 120;
#else
constexpr int kCycles = 250;
#endif

bool Idle(const EngineSlot* slot) { return !ThinkRunning(slot) && !PonderRunning(slot) && !PonderHitRunning(slot); }

// One step of the window thread on one engine, chosen at random among those
// the contract allows in the engine's present state.
void Step(EngineSlot* slot, Random& random) {
    bool think = ThinkRunning(slot), ponder = PonderRunning(slot), hit = PonderHitRunning(slot);
    if (Idle(slot)) {
        switch (random.Next(6)) {
            case 0:
                slot->EI_NewGame();
                break;
            case 1:
                slot->EI_SetTime(1000, 1000);
                StartThink(slot);
                break;
            case 2:
                StartAnalyse(slot);
                break;
            case 3:
                StartPonder(slot);
                break;
            case 4:
                slot->EI_MakeMove("c3d4");
                break;
            default:
                break;
        }
    } else if (ponder && !hit && !think) {
        if (random.Next(2) == 0) {
            slot->EI_SetTime(900, 900);
            StartPonderHit(slot, "c3d4");
        }
    } else if (think && random.Next(3) == 0) {
        StopEngineThink(slot);
    }
}

TEST(EngineStress, StartStopUnloadCyclesWithRandomTiming) {
    Watchdog watchdog(120);
    RunTree tree;
    Random random{20240601u};
    const char* files[] = {"TestEngine.dll", "TestEngineRandom.dll", "TestEngineNoPonder.dll"};
    int movesTaken = 0;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        // Mostly two different engines; now and then one file in both slots.
        const char* white = files[random.Next(3)];
        const char* black = random.Next(8) == 0 ? white : files[random.Next(3)];
        WhiteSlot = LoadEngineOrRefuse(white, kFirstEngineCantBeLoaded);
        BlackSlot = random.Next(4) == 0 ? nullptr : LoadEngineOrRefuse(black, kSecondEngineCantBeLoaded);
        ASSERT_NE(WhiteSlot, nullptr);
        VsEngineMode = random.Next(2) == 0;
        MatchMode = random.Next(2) == 0;
        AnalysisMode = random.Next(2) == 0;
        for (EngineSlot* slot : {WhiteSlot, BlackSlot}) {
            if (!slot) continue;
            EngineProbe probe(slot);
            probe.Configure("delay", std::to_string(random.Next(6)).c_str());
            probe.Configure("late-stop", random.Next(12) == 0 ? "3" : "0");
            probe.Configure("reports", random.Next(2) ? "numeric,text" : "paren-text");
        }
        int steps = 1 + static_cast<int>(random.Next(8));
        for (int step = 0; step < steps; ++step) {
            EngineSlot* slot = BlackSlot && random.Next(2) ? BlackSlot : WhiteSlot;
            Step(slot, random);
            plat::Sleep(random.Next(3));
            HostMessage message;
            EngineSlot* from = nullptr;
            while (GetEngineMessage(&message, 0, &from)) {
                ASSERT_TRUE(from == WhiteSlot || from == BlackSlot || from == nullptr);
                movesTaken += message.message == WM_ENGINE_MOVE;
            }
        }
        UnloadEngines();
        EXPECT_EQ(WhiteSlot, nullptr);
        EXPECT_EQ(BlackSlot, nullptr);
        // Whatever the unloaded engines posted last is stale now.
        VsEngineMode = true;
        HostMessage message;
        EXPECT_FALSE(GetEngineMessage(&message, 0));
        VsEngineMode = false;
    }
    EXPECT_EQ(PendingHostMessages(), 0);
    EXPECT_GT(movesTaken, 0);
}

}  // namespace
