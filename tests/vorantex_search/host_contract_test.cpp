// The Vorantex plug-in driven by the host's own engine host: loaded into an
// EngineSlot, its long calls on the host's workers, its moves and reports
// taken as the window takes them, and unloaded by the host, with the call
// orders of a game with pondering, a match, an analysis and an unload in the
// middle of a search. Every move is refereed by the tests' English-checkers
// rules; the engine never shows a box.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "engine_host.h"
#include "fake_tabelink.h"
#include "play_flags.h"
#include "platform.h"
#include "reference_checkers.h"

namespace {

namespace fs = std::filesystem;

class HostContract : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldDir_ = cwd;
        root_ = fs::temp_directory_path() / ("vorantex_host_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "Program");
        fs::create_directories(root_ / "Engines");
        fs::copy_file(VORANTEX_PLUGIN_FILE, root_ / "Engines" / "Vorantex.dll");
        ASSERT_EQ(chdir((root_ / "Program").c_str()), 0);
        fakedb::Init(database_);
        EndgameDatabase = &database_.object;
        ClearHostMessages();
    }
    void TearDown() override {
        UnloadEngines();
        ClearHostMessages();
        VsEngineMode = false;
        MatchMode = false;
        AnalysisMode = false;
        EndgameDatabase = nullptr;
        EXPECT_TRUE(boxes_.Boxes().empty()) << boxes_.Boxes()[0].text << " / " << boxes_.Boxes()[0].caption;
        ASSERT_EQ(chdir(oldDir_.c_str()), 0);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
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

    std::string oldDir_;
    fs::path root_;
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

// Two instances of the engine play a match game through the host: the
// engine to move gets EI_SetTime and the think worker; the other gets the
// move through EI_MakeMove.
TEST_F(HostContract, MatchGameBetweenTwoInstances) {
    EngineSlot* first = Load();
    EngineSlot* second = Load();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first->module, second->module) << "each slot has its own instance";
    WhiteSlot = first;
    BlackSlot = second;
    MatchMode = true;
    std::string position = INITIAL_POSITION_STRING;
    first->EI_SetupBoard(position.c_str());
    second->EI_SetupBoard(position.c_str());
    first->EI_SetTimeControl(1, 0);
    second->EI_SetTimeControl(1, 0);
    int plies = 0;
    for (; plies < 40 && !refck::Moves(position).empty(); ++plies) {
        EngineSlot* mover = plies % 2 == 0 ? first : second;
        EngineSlot* other = plies % 2 == 0 ? second : first;
        mover->EI_SetTime(1000, 1000);
        ASSERT_TRUE(StartThink(mover));
        const std::string move = NextMove(mover);
        ASSERT_NE(move, "(null)") << position;
        const std::string after = refck::After(position, move);
        ASSERT_FALSE(after.empty()) << "illegal move " << move << " in " << position;
        position = after;
        other->EI_MakeMove(move.c_str());
    }
    EXPECT_GT(plies, 10);
}

// A stop that reaches the engine before its worker has started still ends
// the search: the worker ends without a second stop.
TEST_F(HostContract, StopBeforeTheWorkerStarts) {
    EngineSlot* slot = Load();
    ASSERT_NE(slot, nullptr);
    WhiteSlot = slot;
    AnalysisMode = true;
    slot->EI_SetupBoard(INITIAL_POSITION_STRING);
    for (int round = 0; round < 3; ++round) {
        slot->EI_Stop();
        ASSERT_TRUE(StartAnalyse(slot));
        ASSERT_TRUE(plat::WaitForThread(slot->think.handle, 60000)) << "the stop was lost";
        StopEngineThink(slot);
        slot->EI_SetupBoard(INITIAL_POSITION_STRING);
    }
    // Ponder and think likewise.
    slot->EI_Stop();
    ASSERT_TRUE(StartPonder(slot));
    ASSERT_TRUE(plat::WaitForThread(slot->ponder.handle, 60000)) << "the stop was lost";
    slot->EI_SetTime(600000, 600000);
    slot->EI_Stop();
    ASSERT_TRUE(StartThink(slot));
    ASSERT_TRUE(plat::WaitForThread(slot->think.handle, 60000)) << "the stop was lost";
    VsEngineMode = true;
    EXPECT_EQ(NextMove(slot), "(null)") << "a stopped think plays no move";
}

// An analysis runs until the host stops it between its steps.
TEST_F(HostContract, AnalysisSteps) {
    ASSERT_TRUE(LoadAnalysisEngine("Vorantex.dll"));
    EngineSlot* slot = WhiteSlot;
    AnalysisMode = true;
    std::string position = INITIAL_POSITION_STRING;
    slot->EI_SetupBoard(position.c_str());
    for (const char* move : {"c3d4", "b6c5", "d4:c5:b6"}) {
        ASSERT_TRUE(StartAnalyse(slot));
        plat::Sleep(100);
        StopEngineThink(slot);
        slot->EI_MakeMove(move);
        position = refck::After(position, move);
        ASSERT_FALSE(position.empty());
    }
    // Then the engine, asked to move, plays from the position reached.
    VsEngineMode = true;
    slot->EI_SetTime(1000, 1000);
    ASSERT_TRUE(StartThink(slot));
    const std::string move = NextMove(slot);
    EXPECT_FALSE(refck::After(position, move).empty()) << move;
}

}  // namespace
