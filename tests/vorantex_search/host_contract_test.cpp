// The Vorantex plug-in driven by the host's own engine host, for what the
// shared engine contract (tests/engine_harness) does not check of it: its
// name, its optional features and its database binding as the host sees
// them; its reports during a game with pondering; and a think stopped before
// its worker starts, which plays no move. Every move is refereed by the
// tests' English-checkers rules; the engine never shows a box.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "engine_games.h"
#include "engine_host.h"
#include "fake_tabelink.h"
#include "play_flags.h"
#include "platform.h"
#include "reference_checkers.h"

namespace {

class HostContract : public ::testing::Test {
protected:
    void SetUp() override {
        tree_ = std::make_unique<engine_games::TempRunTree>(
            std::vector<std::string>{std::string(VORANTEX_PLUGIN_FILE) + "=Vorantex.dll"});
        fakedb::Init(database_);
        EndgameDatabase = &database_.object;
        ClearHostMessages();
    }
    void TearDown() override {
        tree_.reset();  // unloads the engines and clears the modes
        EXPECT_TRUE(boxes_.Boxes().empty()) << boxes_.Boxes()[0].text << " / " << boxes_.Boxes()[0].caption;
    }

    EngineSlot* Load() {
        EngineSlot* slot = LoadEngineOrRefuse("Vorantex.dll", kEngineCantBeLoaded);
        EXPECT_NE(slot, nullptr);
        return slot;
    }

    // The next move message of the slot, as the window takes it; reports on
    // the way are counted. Null text: "(null)".
    std::string NextMove(EngineSlot* slot) {
        HostMessage message;
        EngineSlot* from = nullptr;
        while (GetEngineMessage(&message, 60000, &from)) {
            if (message.message == WM_ENGINE_MOVE) {
                EXPECT_EQ(from, slot);
                return message.hasText ? message.text : "(null)";
            }
            ++reports_;
            if (message.report.textForm) {
                EXPECT_TRUE(SearchInfo.depthText[0]);
                EXPECT_LT(strlen(SearchInfo.bestLine), 256u);
            }
        }
        ADD_FAILURE() << "no move arrived";
        return "(none)";
    }

    std::unique_ptr<engine_games::TempRunTree> tree_;
    fakedb::FakeTabelink database_;
    plat::MessageBoxRecorder boxes_;
    int reports_ = 0;
};

TEST_F(HostContract, LoadsAndBinds) {
    EngineSlot* slot = Load();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->loaded, 1);
    EXPECT_STREQ(slot->name, "Vorantex Checkers 1.13");
    EXPECT_TRUE(EngineCanPonder(slot));
    EXPECT_TRUE(EngineCanAnalyse(slot));
    ASSERT_EQ(database_.loads.size(), 1u);
    EXPECT_EQ(database_.loads[0], "checkers");
    BlackSlot = slot;
}

// A game against the user with pondering: after each engine move the host
// starts the ponder worker, and the user's move goes through the
// ponder-hit worker, sometimes at once, sometimes after a while.
TEST_F(HostContract, GameWithPondering) {
    EngineSlot* slot = Load();
    ASSERT_NE(slot, nullptr);
    BlackSlot = slot;
    VsEngineMode = true;
    slot->EI_NewGame();
    slot->EI_SetTimeControl(1, 0);
    slot->EI_SetTime(1000, 1000);
    ASSERT_TRUE(StartPonder(slot));
    std::string position = INITIAL_POSITION_STRING;
    std::mt19937 rng(5);
    for (int turn = 0; turn < 10; ++turn) {
        const auto moves = refck::Moves(position);
        if (moves.empty()) break;
        if (rng() % 2) plat::Sleep(200);
        const std::string user = moves[rng() % moves.size()].text;
        position = refck::After(position, user);
        slot->EI_SetTime(1000, 1000);
        ASSERT_TRUE(StartPonderHit(slot, user.c_str()));
        const std::string reply = NextMove(slot);
        if (reply == "(null)") {
            EXPECT_TRUE(refck::Moves(position).empty());
            break;
        }
        const std::string after = refck::After(position, reply);
        ASSERT_FALSE(after.empty()) << "illegal move " << reply << " in " << position;
        position = after;
        ASSERT_TRUE(StartPonder(slot));
    }
    EXPECT_GT(reports_, 0);
    // Unloading while the engine ponders stops the ponder search first.
    UnloadEngines();
}

// A think whose stop reaches the engine before its worker has started ends
// at once and plays no move.
TEST_F(HostContract, AThinkStoppedBeforeItsWorkerStartsPlaysNoMove) {
    EngineSlot* slot = Load();
    ASSERT_NE(slot, nullptr);
    WhiteSlot = slot;
    VsEngineMode = true;
    slot->EI_SetupBoard(INITIAL_POSITION_STRING);
    slot->EI_SetTime(600000, 600000);
    slot->EI_Stop();
    ASSERT_TRUE(StartThink(slot));
    ASSERT_TRUE(plat::WaitForThread(slot->think.handle, 60000)) << "the stop was lost";
    EXPECT_EQ(NextMove(slot), "(null)");
}

}  // namespace
