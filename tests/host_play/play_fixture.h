// The fixture of the play tests: a temporary run tree (the engine host's
// test plug-ins in Engines/, Program/ as the working folder), a fake tick
// counter that the test moves on by hand, a record of the clock timer's
// delays and of the sounds played, a recorder of message boxes, and the
// host's play state reset before each test. The test thread is the window
// thread: it takes the engines' messages and hands the moves on.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board.h"
#include "engine_host.h"
#include "game_context.h"
#include "game_record.h"
#include "highlight.h"
#include "match.h"
#include "match_state.h"
#include "message_queue.h"
#include "platform.h"
#include "play.h"
#include "play_flags.h"
#include "rules.h"
#include "run_tree.h"
#include "settings.h"

namespace play_test {

// ---- The fake port -------------------------------------------------------------------

inline uint32_t fakeNow = 0;
inline std::vector<int> timerDelays;
inline std::vector<std::string> soundsPlayed;

inline void RecordTimer(int delayMs) { timerDelays.push_back(delayMs); }
inline uint32_t FakeTickCount() { return fakeNow; }
inline void RecordSound(const char* file) { soundsPlayed.push_back(file); }

inline PdnDate FixedDate() { return PdnDate{2024, 3, 9}; }

// ---- Board coordinates -----------------------------------------------------------------

// CellTable coordinates of a square name: column 0 = file a, row 0 = rank 8.
struct Coordinates {
    int column;
    int row;
};
inline Coordinates At(const char* square) { return Coordinates{square[0] - 'a', '8' - square[1]}; }

inline void Drop(const char* from, const char* to) {
    Coordinates f = At(from);
    Coordinates t = At(to);
    HumanMove(f.column, f.row, t.column, t.row);
}

inline BoardCell* PickAt(const char* square) {
    Coordinates c = At(square);
    return PieceAtCell(c.column, c.row);
}

inline std::string BoardPosition() {
    char out[kPositionStringSize];
    BoardToPositionString(out);
    return out;
}

// ---- Files ------------------------------------------------------------------------------

inline void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// ---- The fixture ---------------------------------------------------------------------------

class PlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree_ = std::make_unique<RunTree>();
        fakeNow = 1000000;
        timerDelays.clear();
        soundsPlayed.clear();
        PlayPort port = {RecordTimer, FakeTickCount, RecordSound};
        SetPlayPort(&port);
        SetPdnDateSource(FixedDate);
        SetGameFileContextSource(nullptr);
        SetupMode = false;
        PonderingOn = true;
        MoveSoundOn = true;
        ClockRunning = false;
        MemoryLimitMb = 64;
        BaseTimeMinutes = 5;
        IncrementMs = 0;
        ZeroMatchScore();
        coloursSwapped = false;
        MatchState = MatchStateData{nullptr, nullptr, 0, 0, 0};
        OpeningTable.count = 0;
        GameRecord = GameRecordState();
        SetInitialPosition();
        ResetMoveList();
        ClearHighlightSquares();
        boxes_.Clear();
    }

    void TearDown() override {
        tree_.reset();  // unloads every engine
        SetPlayPort(nullptr);
        SetPdnDateSource(nullptr);
        SetupMode = false;
    }

    // Takes the engines' messages as the window does until one engine move
    // has been handed on (true) or none arrives within timeoutMs (false). A
    // move message that the window ignores (a null text) counts as taken
    // when takeIgnored is set.
    bool PumpMove(uint32_t timeoutMs = 5000, bool takeIgnored = false) {
        uint32_t start = plat::GetTickCount();
        for (;;) {
            uint32_t waited = plat::GetTickCount() - start;
            if (waited >= timeoutMs) return false;
            HostMessage message;
            EngineSlot* from = nullptr;
            if (!GetEngineMessage(&message, timeoutMs - waited, &from)) return false;
            if (message.message != WM_ENGINE_MOVE) continue;
            if (HandleEngineMoveMessage(&message, from) || takeIgnored) return true;
        }
    }

    // Plays a match to its end as the window would; false when it does not
    // end within timeoutMs.
    bool RunMatchToEnd(uint32_t timeoutMs = 60000) {
        uint32_t start = plat::GetTickCount();
        while (MatchMode.load()) {
            if (plat::GetTickCount() - start > timeoutMs) return false;
            HostMessage message;
            EngineSlot* from = nullptr;
            if (!GetEngineMessage(&message, 5000, &from)) return false;
            if (message.message == WM_ENGINE_MOVE) HandleEngineMoveMessage(&message, from);
        }
        return true;
    }

    std::vector<plat::MessageBoxRecord> Boxes() const { return boxes_.Boxes(); }

    std::unique_ptr<RunTree> tree_;
    plat::MessageBoxRecorder boxes_;
};

// A test engine's instance held open by the test before the host loads the
// same file, so the test can configure it first and read its log after the
// host has unloaded it (the host's slot then shares this instance).
class HeldEngine {
public:
    explicit HeldEngine(const char* file) {
        module_ = plat::LoadLibrary((std::string("..\\Engines\\") + file).c_str());
        EXPECT_NE(module_, nullptr) << file;
        probe_ = std::make_unique<EngineProbe>(module_);
        probe_->KeepLogInFile();
        probe_->ClearLog();
    }
    ~HeldEngine() {
        if (module_) plat::FreeLibrary(module_);
    }
    HeldEngine(const HeldEngine&) = delete;
    HeldEngine& operator=(const HeldEngine&) = delete;

    EngineProbe& Probe() { return *probe_; }

private:
    plat::LibraryHandle module_ = nullptr;
    std::unique_ptr<EngineProbe> probe_;
};

}  // namespace play_test
