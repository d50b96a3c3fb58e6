// The engine contract, the same for every engine plug-in: the plug-in is
// copied into a temporary run tree, loaded through the host's loader and
// driven by the host's own engine host (slots, workers, messages), as the
// window drives it. Every move it returns is checked by the independent
// reference of its rules.
//
// Built once per engine by vorantex_engine_contract() with
//   CONTRACT_PLUGIN_PATH  the built plug-in file
//   CONTRACT_FILE         its file name in Engines/ ("Tradox_1_4.dll")
//   CONTRACT_RULES        "russian", "pool", "brazil" or "checkers"
// Optional features the engine lacks (pondering, analysis, EI_Stop) are
// detected and their tests skipped.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "board_array.h"
#include "engine_games.h"
#include "engine_host.h"
#include "fake_tabelink.h"
#include "play_flags.h"
#include "platform.h"
#include "random_positions.h"
#include "rules_referee.h"
#include "settings.h"

namespace {

using engine_games::TempRunTree;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The remaining time the engine is told it has before a move: short moves.
constexpr int kRemainingMs = 400;
// A test that has not ended after this long has hung: the process ends with
// a message instead of blocking the test run.
constexpr int kWatchdogSeconds = 300;
// The longest wait for one move.
constexpr uint32_t kMoveWaitMs = 60000;
// A clock so long (100 hours) that a search which ignores a stop runs far
// past kMoveWaitMs, whatever share of it the engine spends.
constexpr int kLongClockMs = 360000000;

referee::Rules Rules() {
    referee::Rules rules = referee::Rules::Russian;
    EXPECT_TRUE(referee::ParseRules(CONTRACT_RULES, &rules)) << CONTRACT_RULES;
    return rules;
}

// Ends the process when a test hangs.
class Watchdog {
public:
    explicit Watchdog(int seconds) : thread_([this, seconds] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!done_.wait_for(lock, std::chrono::seconds(seconds), [this] { return finished_; })) {
              const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
              fprintf(stderr, "watchdog: %s.%s hung (no end after %d s)\n", test ? test->test_suite_name() : "?",
                      test ? test->name() : "?", seconds);
              fflush(stderr);
              std::_Exit(4);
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

bool Mapped(const std::string& part) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(part) != std::string::npos) return true;
    return false;
}

long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

class EngineContract : public ::testing::Test {
protected:
    void SetUp() override {
        rules_ = Rules();
        tree_ = std::make_unique<TempRunTree>(std::vector<std::string>{std::string(CONTRACT_PLUGIN_PATH) + "=" +
                                                                        CONTRACT_FILE});
        MemoryLimitMb = 16;
        fakedb::Init(database_);
        EndgameDatabase = &database_.object;
        ClearHostMessages();
    }
    void TearDown() override {
        UnloadEngines();
        tree_.reset();
        if (!boxesAllowed_) {
            for (const plat::MessageBoxRecord& box : boxes_.Boxes())
                ADD_FAILURE() << "box \"" << box.text << "\" caption \"" << box.caption << "\"";
        }
    }

    EngineSlot* Load() {
        EngineSlot* slot = LoadEngineOrRefuse(CONTRACT_FILE, kEngineCantBeLoaded);
        EXPECT_NE(slot, nullptr) << CONTRACT_FILE << " does not load";
        return slot;
    }

    // The next move of the slot as the window takes it; "(null)" for a null
    // text, "(none)" when nothing came.
    std::string NextMove(EngineSlot* slot) {
        HostMessage message;
        EngineSlot* from = nullptr;
        uint32_t start = plat::GetTickCount();
        while (plat::GetTickCount() - start < kMoveWaitMs) {
            if (!GetEngineMessage(&message, 1000, &from)) continue;
            if (message.message != WM_ENGINE_MOVE) continue;
            EXPECT_EQ(from, slot);
            return message.hasText ? std::string(message.text) : "(null)";
        }
        ADD_FAILURE() << "no move arrived";
        return "(none)";
    }

    // Checks a returned move against the position and plays it there: a
    // legal move of the rules, or null exactly when there is none.
    void ExpectLegal(std::string& position, const std::string& move) {
        if (move == "(null)") {
            EXPECT_TRUE(referee::Moves(rules_, position).empty()) << "null move in " << position;
            return;
        }
        const std::string after = referee::After(rules_, position, move);
        ASSERT_FALSE(after.empty()) << "illegal move " << move << " in " << position;
        position = after;
    }

    // A new game on a 100-hour clock (the search that follows runs until the
    // host stops it), with no report or move of an earlier search waiting.
    void NewGameOnALongClock(EngineSlot* slot) {
        slot->EI_NewGame();
        slot->EI_SetTimeControl(10, 0);
        slot->EI_SetTime(kLongClockMs, kLongClockMs);
        ClearHostMessages();
    }

    // A game from the initial position in which the engine moves, then
    // ponders while the opponent thinks: `whilePondering` runs while the
    // ponder search runs; then the opponent's move, through EI_PonderHit, ends
    // it and the engine's answer must be legal. For an engine that ponders.
    void PonderBeside(EngineSlot* slot, const std::function<void()>& whilePondering) {
        std::string position = INITIAL_POSITION_STRING;
        slot->EI_NewGame();
        slot->EI_SetTimeControl(1, 0);
        slot->EI_SetTime(kRemainingMs, kRemainingMs);
        ASSERT_TRUE(StartThink(slot));
        ASSERT_NO_FATAL_FAILURE(ExpectLegal(position, NextMove(slot)));
        ClearHostMessages();
        ASSERT_TRUE(StartPonder(slot));
        whilePondering();
        const referee::LegalMove reply = referee::Moves(rules_, position).at(0);
        position = reply.after;
        slot->EI_SetTime(kRemainingMs, kRemainingMs);
        ASSERT_TRUE(StartPonderHit(slot, reply.text.c_str()));
        ASSERT_NO_FATAL_FAILURE(ExpectLegal(position, NextMove(slot)));
    }

    referee::Rules rules_;
    std::unique_ptr<TempRunTree> tree_;
    fakedb::FakeTabelink database_;
    plat::MessageBoxRecorder boxes_;
    bool boxesAllowed_ = false;
    Watchdog watchdog_{kWatchdogSeconds};
};

// ---- Loading -------------------------------------------------------------------------------

TEST_F(EngineContract, NameBeforeInitialisationAndAfterLoading) {
    // The engines dialog loads a plug-in just for its name.
    plat::LibraryHandle module = plat::LoadLibrary((std::string("..\\Engines\\") + CONTRACT_FILE).c_str());
    ASSERT_NE(module, nullptr) << plat::LastLibraryError();
    auto getName = plat::GetProc<EI_GetName_t>(module, "EI_GetName");
    ASSERT_NE(getName, nullptr);
    const char* name = getName();
    ASSERT_NE(name, nullptr);
    const std::string early(name, strnlen(name, kEngineNameSize));
    EXPECT_FALSE(early.empty());
    EXPECT_LT(strnlen(name, kEngineNameSize), static_cast<size_t>(kEngineNameSize));
    plat::FreeLibrary(module);

    EngineSlot* slot = Load();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->loaded, 1);
    EXPECT_EQ(std::string(slot->name), early);
    // What the host calls in every game is there.
    for (bool present : {slot->EI_NewGame != nullptr, slot->EI_SetupBoard != nullptr,
                         slot->EI_SetTimeControl != nullptr, slot->EI_SetTime != nullptr,
                         slot->EI_MakeMove != nullptr, slot->EI_Think != nullptr})
        EXPECT_TRUE(present);
}

// ---- Call orders of the engine-host table ----------------------------------------------------

// A scenario is a list of steps, each one call (or call pattern) of the host:
//   new                 EI_NewGame (initial position)
//   setup:<position>    EI_SetupBoard
//   tc / tc0            EI_SetTimeControl(1, 0) / EI_SetTimeControl(0, 0)
//   time / time0        EI_SetTime(short, short) / EI_SetTime(0, 0)
//   time1               EI_SetTime(1, 1): a nearly empty clock
//   think               the think worker; the move is checked and played
//   user                a random legal move of the other side: EI_MakeMove
//   ponder              the ponder worker
//   hit                 EI_SetTime, then a random user move on the ponder-hit
//                       worker; the engine's answer is checked and played
//   wait                the user thinks for a while (50 ms)
//   analyse             the analysis worker for a moment, then the host's stop
//   analysing           the analysis worker left running
//   long-think          EI_SetTime(10 minutes) and the think worker, left running
//   unload              UnloadEngines (stops whatever runs)
struct Scenario {
    const char* name;
    const char* steps;
};
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.steps; }

// Rank 8 first, four dark squares a rank.
const char kMiddle[] = "bbbb" "bbbb" "b.bb" ".b.." "..w." "w.ww" "wwww" "wwww" "w";
const char kKings[] = "...." "B..." "...b" "...." "..W." "...." ".w.." "...." "w";
// 12 against 12 with 14 kings (the host's position check accepts it): long
// capture trees, so the first iteration of a search is already large.
const char kCrowded[] = "BBBW" "WWBW" "B.w." "B.W." "WbBW" "BwWb" "bb.W" "..W." "w";

const Scenario kScenarios[] = {
    {"EngineOpensAGame", "new tc time think user time think user time think user time think"},
    {"UserOpensAGame", "new tc time user think user time think user time think"},
    {"GameFromASetUpPosition", "setup:MIDDLE tc time think user time think user time think"},
    {"KingsOnTheBoard", "setup:KINGS tc time think user time think user time think user time think"},
    {"MatchOrderWithoutNewGame", "setup:INITIAL tc time think user time think setup:MIDDLE tc time think"},
    {"SecondGameAfterAFirst", "new tc time think user time think new tc time think user time think"},
    {"NoTimeLeft", "new tc time0 think user time0 think user time0 think"},
    // 1 ms left among 14 kings, where the first iteration alone is a large
    // search: however the engine breaks off (or by its own rule finishes)
    // that iteration, a move comes and is legal. How long the think takes
    // is not checked here (the move may take up to kMoveWaitMs); an engine's
    // own search tests check its first-iteration limit, where they can drive
    // its clock.
    {"LegalMoveOnANearlyEmptyClockAmongKings", "tc0 setup:CROWDED time1 think"},
    {"PonderingThroughAGame", "new tc time think ponder hit ponder wait hit ponder hit ponder wait hit"},
    {"PonderingWhenTheUserOpens", "new tc time ponder hit ponder hit"},
    {"PonderingSwitchedOff", "new tc time think ponder hit user time think"},
    {"AnalysisStepsThenPlay", "setup:INITIAL analyse user analyse user analyse setup:MIDDLE analyse time think"},
    {"AnalysisAfterAGame", "new tc time think user time think analyse user analyse time think"},
    {"UnloadWhileThinking", "new tc long-think unload"},
    {"UnloadWhilePondering", "new tc time think ponder unload"},
    {"UnloadWhileAnalysing", "setup:INITIAL analysing unload"},
};

class CallOrders : public EngineContract, public ::testing::WithParamInterface<Scenario> {};

std::string Expand(const std::string& position) {
    if (position == "INITIAL") return INITIAL_POSITION_STRING;
    if (position == "MIDDLE") return kMiddle;
    if (position == "KINGS") return kKings;
    if (position == "CROWDED") return kCrowded;
    return position;
}

TEST_P(CallOrders, EveryMoveIsLegal) {
    const Scenario& scenario = GetParam();
    std::vector<std::string> steps;
    {
        std::istringstream in(scenario.steps);
        std::string step;
        while (in >> step) steps.push_back(step);
    }
    EngineSlot* slot = Load();
    ASSERT_NE(slot, nullptr);
    for (const std::string& step : steps) {
        if ((step == "ponder" || step == "hit") && !EngineCanPonder(slot))
            GTEST_SKIP() << slot->name << " does not ponder";
        if ((step == "analyse" || step == "analysing") && !EngineCanAnalyse(slot))
            GTEST_SKIP() << slot->name << " does not analyse";
        if (step == "long-think" && !slot->EI_Stop) GTEST_SKIP() << slot->name << " exports no EI_Stop";
    }
    WhiteSlot = slot;
    std::mt19937 rng(7);
    std::string position = INITIAL_POSITION_STRING;
    auto userMove = [&]() -> std::string {
        const std::vector<referee::LegalMove> moves = referee::Moves(rules_, position);
        if (moves.empty()) return "";
        const referee::LegalMove& m = moves[rng() % moves.size()];
        position = m.after;
        return m.text;
    };
    int played = 0;
    for (const std::string& step : steps) {
        SCOPED_TRACE(step + " in " + position);
        if (step == "new") {
            VsEngineMode = true;
            slot->EI_NewGame();
            position = INITIAL_POSITION_STRING;
        } else if (step.rfind("setup:", 0) == 0) {
            position = Expand(step.substr(6));
            slot->EI_SetupBoard(position.c_str());
        } else if (step == "tc") {
            slot->EI_SetTimeControl(1, 0);
        } else if (step == "tc0") {
            slot->EI_SetTimeControl(0, 0);
        } else if (step == "time1") {
            slot->EI_SetTime(1, 1);
        } else if (step == "time") {
            slot->EI_SetTime(kRemainingMs, kRemainingMs);
        } else if (step == "time0") {
            slot->EI_SetTime(0, 0);
        } else if (step == "think") {
            VsEngineMode = true;
            ASSERT_TRUE(StartThink(slot));
            ExpectLegal(position, NextMove(slot));
            ++played;
        } else if (step == "user") {
            const std::string move = userMove();
            if (move.empty()) break;
            slot->EI_MakeMove(move.c_str());
        } else if (step == "ponder") {
            VsEngineMode = true;
            ASSERT_TRUE(StartPonder(slot));
        } else if (step == "hit") {
            const std::string move = userMove();
            if (move.empty()) break;
            slot->EI_SetTime(kRemainingMs, kRemainingMs);
            ASSERT_TRUE(StartPonderHit(slot, move.c_str()));
            ExpectLegal(position, NextMove(slot));
            ++played;
        } else if (step == "wait") {
            plat::Sleep(50);
        } else if (step == "analyse" || step == "analysing") {
            AnalysisMode = true;
            ASSERT_TRUE(StartAnalyse(slot));
            if (step == "analyse") {
                plat::Sleep(20);
                StopEngineThink(slot);
                AnalysisMode = false;
            }
        } else if (step == "long-think") {
            VsEngineMode = true;
            slot->EI_SetTime(kLongClockMs, kLongClockMs);
            ASSERT_TRUE(StartThink(slot));
            plat::Sleep(50);
        } else if (step == "unload") {
            UnloadEngines();
            ClearHostMessages();
            slot = nullptr;
        } else {
            FAIL() << "unknown step " << step;
        }
        if (HasFatalFailure()) return;
    }
    if (slot) {
        EXPECT_GT(played, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Host, CallOrders, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return info.param.name; });

// Two instances of the engine play a match game through the host: each
// slot has its own instance; the one to move gets EI_SetTime and the think
// worker, the other the move through EI_MakeMove.
TEST_F(EngineContract, TwoInstancesPlayAMatchGame) {
    EngineSlot* first = Load();
    EngineSlot* second = Load();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first->module, second->module) << "each slot has its own instance";
    WhiteSlot = first;
    BlackSlot = second;
    MatchMode = true;
    std::string position = INITIAL_POSITION_STRING;
    for (EngineSlot* s : {first, second}) {
        s->EI_SetupBoard(position.c_str());
        s->EI_SetTimeControl(1, 0);
    }
    for (int ply = 0; ply < 30 && !referee::Moves(rules_, position).empty(); ++ply) {
        EngineSlot* mover = ply % 2 == 0 ? first : second;
        EngineSlot* other = ply % 2 == 0 ? second : first;
        mover->EI_SetTime(kRemainingMs, kRemainingMs);
        ASSERT_TRUE(StartThink(mover));
        std::string move = NextMove(mover);
        ASSERT_NE(move, "(null)") << position;
        // The other engine gets the canonical text, as the host hands it on.
        const std::vector<referee::LegalMove> named = referee::Matching(rules_, position, move);
        ASSERT_NO_FATAL_FAILURE(ExpectLegal(position, move));
        other->EI_MakeMove(named[0].text.c_str());
    }
}

// ---- Stops -------------------------------------------------------------------------------------

// A stop that reaches the engine before its worker has started still ends
// the search; a stopped think plays a legal move of the position or nothing.
TEST_F(EngineContract, StopBeforeTheWorkerStarts) {
    EngineSlot* slot = Load();
    ASSERT_NE(slot, nullptr);
    if (!slot->EI_Stop) GTEST_SKIP() << slot->name << " exports no EI_Stop";
    WhiteSlot = slot;
    if (EngineCanAnalyse(slot)) {
        AnalysisMode = true;
        for (int round = 0; round < 3; ++round) {
            slot->EI_SetupBoard(INITIAL_POSITION_STRING);
            slot->EI_Stop();
            ASSERT_TRUE(StartAnalyse(slot));
            ASSERT_TRUE(plat::WaitForThread(slot->think.handle, kMoveWaitMs)) << "the stop was lost";
            StopEngineThink(slot);
        }
        AnalysisMode = false;
    }
    if (EngineCanPonder(slot)) {
        slot->EI_SetupBoard(INITIAL_POSITION_STRING);
        slot->EI_Stop();
        ASSERT_TRUE(StartPonder(slot));
        ASSERT_TRUE(plat::WaitForThread(slot->ponder.handle, kMoveWaitMs)) << "the stop was lost";
    }
    std::string position = INITIAL_POSITION_STRING;
    slot->EI_SetupBoard(position.c_str());
    slot->EI_SetTimeControl(10, 0);
    slot->EI_SetTime(kLongClockMs, kLongClockMs);
    slot->EI_Stop();
    VsEngineMode = true;
    ASSERT_TRUE(StartThink(slot));
    ASSERT_TRUE(plat::WaitForThread(slot->think.handle, kMoveWaitMs)) << "the stop was lost";
    const std::string move = NextMove(slot);
    if (move != "(null)") ExpectLegal(position, move);
    // The ponder-hit worker plays the opponent's move, then searches: a stop
    // sent before it started ends that search too.
    if (slot->EI_PonderHit) {
        slot->EI_NewGame();
        slot->EI_SetTime(kLongClockMs, kLongClockMs);
        slot->EI_Stop();
        ASSERT_TRUE(StartPonderHit(slot, "c3d4"));
        ASSERT_TRUE(plat::WaitForThread(slot->ponderHit.handle, kMoveWaitMs)) << "the stop was lost";
        std::string after = referee::After(rules_, INITIAL_POSITION_STRING, "c3d4");
        ASSERT_FALSE(after.empty());
        const std::string answer = NextMove(slot);
        if (answer != "(null)") ExpectLegal(after, answer);
    }
}

// Many short analyses, each stopped by the host at a different moment; the
// engine then still plays from the position it was given.
TEST_F(EngineContract, AThousandAnalysisStartsAndStops) {
    EngineSlot* slot = Load();
    ASSERT_NE(slot, nullptr);
    if (!EngineCanAnalyse(slot)) GTEST_SKIP() << slot->name << " does not analyse";
    WhiteSlot = slot;
    AnalysisMode = true;
    const std::string position = kMiddle;
    slot->EI_SetupBoard(position.c_str());
    std::mt19937 rng(3);
    for (int cycle = 0; cycle < 1000; ++cycle) {
        ASSERT_TRUE(StartAnalyse(slot));
        switch (rng() % 4) {
            case 0: break;                                   // at once
            case 1: std::this_thread::yield(); break;        // about as the worker starts
            case 2: plat::Sleep(0); break;
            default: if (cycle % 20 == 0) plat::Sleep(2); break;  // into the search
        }
        StopEngineThink(slot);
    }
    AnalysisMode = false;
    VsEngineMode = true;
    slot->EI_SetTime(kRemainingMs, kRemainingMs);
    ASSERT_TRUE(StartThink(slot));
    std::string p = position;
    ExpectLegal(p, NextMove(slot));
}

// ---- Time values from outside ---------------------------------------------------------------

// Clocks and increments a host other than the suite's may send: negative
// ones count as 0, so the think ends by its budget at once and plays a
// legal move; the largest ones give a long think, which a stop ends (then
// a legal move or nothing). Nothing wraps into a negative or endless budget.
// One engine takes the cases in turn, as a host would send them.
struct TimeCase {
    const char* name;
    int minutes, incrementMs;
    bool setTime;  // EI_SetTime(ownMs, ownMs) after the time control
    int ownMs;
    bool endsByItsBudget;  // false: a stop may be needed
};

const TimeCase kTimeCases[] = {
    {"NegativeClock", 0, 0, true, -5000, true},
    {"NegativeIncrement", 0, -1, true, 0, true},
    {"NegativeClockAndIncrement", 0, -1000, true, -1, true},
    {"SmallestClockAndIncrement", INT_MIN, INT_MIN, true, INT_MIN, true},
    // Without EI_SetTime an engine may keep a clock of its own.
    {"SmallestTimeControl", INT_MIN, INT_MIN, false, 0, false},
    {"LargestClock", 0, 0, true, INT_MAX, false},
    {"LargestClockAndIncrement", INT_MAX, INT_MAX, true, INT_MAX, false},
    {"LargestTimeControl", INT_MAX, INT_MAX, false, 0, false},
    {"LargestIncrementAnEmptyClock", 0, INT_MAX, true, 0, false},
    {"LargestIncrementANegativeClock", 0, INT_MAX, true, INT_MIN, false},
};

TEST_F(EngineContract, TimeValuesFromOutside) {
    EngineSlot* slot = Load();
    ASSERT_NE(slot, nullptr);
    WhiteSlot = slot;
    VsEngineMode = true;
    for (const TimeCase& c : kTimeCases) {
        SCOPED_TRACE(std::string(c.name) + ": " + std::to_string(c.minutes) + " min + " +
                     std::to_string(c.incrementMs) + " ms, clock " + (c.setTime ? std::to_string(c.ownMs) : "not set"));
        std::string position = INITIAL_POSITION_STRING;
        slot->EI_SetupBoard(position.c_str());
        slot->EI_SetTimeControl(c.minutes, c.incrementMs);
        if (c.setTime) slot->EI_SetTime(c.ownMs, c.ownMs);
        ASSERT_TRUE(StartThink(slot));
        bool stopped = false;
        if (!c.endsByItsBudget && !plat::WaitForThread(slot->think.handle, 100)) {
            if (!slot->EI_Stop) GTEST_SKIP() << slot->name << " exports no EI_Stop";
            StopEngineThink(slot);
            stopped = true;
        }
        // A stopped think may also play nothing.
        const std::string move = NextMove(slot);
        if (!stopped || move != "(null)") ExpectLegal(position, move);
        if (HasFatalFailure()) return;
    }
}

// ---- The board-array calls beside an engine-interface search ------------------------------

// A position as a board array: element [x][y] (x the file, y the rank), the
// side that starts on ranks 1-3 (White of the position text) 6 and 10, the
// other side 5 and 9. Every exporter reads and writes the array so, whatever
// its own square order and colours inside.
void PositionToArray(const std::string& position, int board[8][8]) {
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) board[x][y] = PieceEmpty;
    for (int index = 0; index < 32; ++index) {
        const int row = index / 4;  // 0 is rank 8
        const int x = 2 * (index % 4) + (row % 2 == 0 ? 1 : 0), y = 7 - row;
        switch (position[index]) {
            case 'w': board[x][y] = PieceFirstMan; break;
            case 'W': board[x][y] = PieceFirstKing; break;
            case 'b': board[x][y] = PieceSecondMan; break;
            case 'B': board[x][y] = PieceSecondKing; break;
            default: break;
        }
    }
}

// The position text of an array, with the given side to move ('w' or 'b').
std::string ArrayToPosition(const int board[8][8], char sideToMove) {
    std::string position(32, '.');
    for (int index = 0; index < 32; ++index) {
        const int row = index / 4;
        const int code = board[2 * (index % 4) + (row % 2 == 0 ? 1 : 0)][7 - row];
        if (code & PieceColourFirst) position[index] = (code & PieceKingBit) ? 'W' : 'w';
        else if (code & PieceColourSecond) position[index] = (code & PieceKingBit) ? 'B' : 'b';
    }
    return position + sideToMove;
}

void InitialArray(int board[8][8]) { PositionToArray(INITIAL_POSITION_STRING, board); }

// getmove from a thread of another host; its result.
int GetmoveOnAnotherThread(getmove_t getmove, int board[8][8], int color, double seconds) {
    char report[256] = "";
    HostMoveRecord record;
    int playnow = 0;
    int result = 0;
    std::thread outside([&] { result = getmove(board, color, seconds, report, &playnow, 0, 0, &record); });
    outside.join();
    return result;
}

// Waits until the slot's search reports (it is then surely running); with
// `running`, gives up as soon as that worker of the slot has ended, and after
// waitMs in any case.
bool WaitForAReport(EngineSlot* slot, bool (*running)(const EngineSlot*) = nullptr, uint32_t waitMs = kMoveWaitMs) {
    HostMessage message;
    EngineSlot* from = nullptr;
    const uint32_t start = plat::GetTickCount();
    while (plat::GetTickCount() - start < waitMs && (!running || running(slot)))
        if (GetEngineMessage(&message, 20, &from) && from == slot && message.message != WM_ENGINE_MOVE)
            return true;
    return false;
}

// While an analysis, a think, a ponder search or a ponder hit of the engine
// interface runs, getmove and islegal from another thread are refused (result 0,
// array, report text and record untouched); once the search has ended they
// are answered again.
TEST_F(EngineContract, BoardArrayCallsAreRefusedWhileASearchRuns) {
    EngineSlot* slot = Load();
    ASSERT_NE(slot, nullptr);
    const auto getmove = plat::GetProc<getmove_t>(slot->module, "getmove");
    const auto islegal = plat::GetProc<islegal_t>(slot->module, "islegal");
    if (!getmove) GTEST_SKIP() << slot->name << " exports no getmove";
    if (!slot->EI_Stop) GTEST_SKIP() << slot->name << " exports no EI_Stop";
    WhiteSlot = slot;
    int initial[8][8];
    InitialArray(initial);

    // Twenty calls of each from a thread of another host; every one refused.
    auto callFromOutside = [&](const char* while_) {
        std::thread outside([&] {
            for (int call = 0; call < 20; ++call) {
                int board[8][8];
                memcpy(board, initial, sizeof board);
                char report[256];
                memset(report, 'r', sizeof report);
                HostMoveRecord record, untouched;
                memset(&record, 0x5A, sizeof record);
                memcpy(&untouched, &record, sizeof record);
                int playnow = 0;
                EXPECT_EQ(getmove(board, PieceColourFirst, 0.05, report, &playnow, 0, 0, &record), 0) << while_;
                EXPECT_EQ(memcmp(board, initial, sizeof board), 0) << while_;
                EXPECT_EQ(report[0], 'r') << while_;
                EXPECT_EQ(memcmp(&record, &untouched, sizeof record), 0) << while_;
                if (islegal) {
                    // c3-d4 of the side that starts on ranks 1-3.
                    EXPECT_EQ(islegal(board, PieceColourFirst, 11, 15, &record), 0) << while_;
                    EXPECT_EQ(memcmp(&record, &untouched, sizeof record), 0) << while_;
                }
            }
        });
        outside.join();
    };

    if (EngineCanAnalyse(slot)) {
        slot->EI_NewGame();
        ClearHostMessages();
        AnalysisMode = true;
        ASSERT_TRUE(StartAnalyse(slot));
        ASSERT_TRUE(WaitForAReport(slot)) << "the analysis never reported";
        callFromOutside("during an analysis");
        StopEngineThink(slot);
        AnalysisMode = false;
    }
    VsEngineMode = true;
    if (EngineCanPonder(slot)) {
        // (An engine whose EI_Ponder returns at once has no ponder search to
        // keep apart.)
        ASSERT_NO_FATAL_FAILURE(PonderBeside(slot, [&] {
            if (WaitForAReport(slot, PonderRunning)) callFromOutside("during a ponder");
        }));
    }
    if (slot->EI_PonderHit) {
        // The ponder-hit worker without a ponder before it: the opponent's
        // move, then a long search, the only one that reports.
        std::string position = INITIAL_POSITION_STRING;
        NewGameOnALongClock(slot);
        const referee::LegalMove opening = referee::Moves(rules_, position).at(0);
        position = opening.after;
        ASSERT_TRUE(StartPonderHit(slot, opening.text.c_str()));
        ASSERT_TRUE(WaitForAReport(slot)) << "the ponder hit never reported";
        callFromOutside("during a ponder hit");
        slot->EI_Stop();
        ASSERT_TRUE(plat::WaitForThread(slot->ponderHit.handle, kMoveWaitMs)) << "the stop was lost";
        const std::string move = NextMove(slot);  // a stopped search may play nothing
        if (move != "(null)") ExpectLegal(position, move);
    }
    std::string position = INITIAL_POSITION_STRING;
    NewGameOnALongClock(slot);
    ASSERT_TRUE(StartThink(slot));
    ASSERT_TRUE(WaitForAReport(slot)) << "the think never reported";
    callFromOutside("during a think");
    StopEngineThink(slot);
    const std::string move = NextMove(slot);  // a stopped think may play nothing
    if (move != "(null)") ExpectLegal(position, move);

    // No search runs now: the same call is answered.
    int board[8][8];
    memcpy(board, initial, sizeof board);
    EXPECT_NE(GetmoveOnAnotherThread(getmove, board, PieceColourFirst, 0.05), 0) << "getmove refused without a search";
    EXPECT_NE(memcmp(board, initial, sizeof board), 0) << "getmove played no move";
}

// ---- The two interfaces in one process ---------------------------------------------------------
//
// Another host may load one library for both interfaces: getmove from a
// thread of its own beside the engine interface's calls.

// The positions an engine's board may hold after a call whose effect the
// test cannot see (getmove may or may not replace the engine-interface
// position); each move the engine returns narrows them to those it is legal
// in, and one of them must stay.
class PossibleBoards {
public:
    PossibleBoards(referee::Rules rules, std::vector<std::string> boards) : rules_(rules), boards_(std::move(boards)) {}

    // The opponent's move through EI_MakeMove or EI_PonderHit: played where it
    // is legal; where it is not, the engine says "move not found" and its
    // board stays.
    void Opponent(const std::string& move) {
        for (std::string& board : boards_) {
            const std::string after = referee::After(rules_, board, move);
            if (!after.empty()) board = after;
        }
    }

    // The opponent's move through EI_MakeMove or EI_PonderHit where the engine
    // must find it: only the boards it is legal on are kept (an engine that
    // holds another board says "move not found", goes out of step and plays
    // nothing, which needs no board).
    void OpponentFound(const std::string& move) {
        std::vector<std::string> kept;
        for (const std::string& board : boards_) {
            const std::string after = referee::After(rules_, board, move);
            if (!after.empty()) kept.push_back(after);
        }
        boards_ = kept;
    }

    // The opponent's move, given through EI_MakeMove or EI_PonderHit, for
    // which the engine said "move not found": it holds a board the move is
    // not legal on (and, out of step, plays nothing more there).
    void OpponentNotFound(const std::string& move) {
        std::vector<std::string> kept;
        for (const std::string& board : boards_)
            if (referee::After(rules_, board, move).empty()) kept.push_back(board);
        EXPECT_FALSE(kept.empty()) << "\"move not found\" for " << move
                                   << ", a legal move of every board the engine may hold";
        boards_ = kept;
    }

    // The engine's move: null changes nothing; a move must be legal on one of
    // the boards.
    void Engine(const std::string& move) {
        if (move == "(null)") return;
        std::vector<std::string> kept;
        for (const std::string& board : boards_) {
            const std::string after = referee::After(rules_, board, move);
            if (!after.empty()) kept.push_back(after);
        }
        EXPECT_FALSE(kept.empty()) << "the engine's move " << move << " is legal on none of its possible boards";
        if (!kept.empty()) boards_ = kept;
    }

private:
    referee::Rules rules_;
    std::vector<std::string> boards_;
};

// Whether the array holds the position after a legal move of the position.
::testing::AssertionResult FollowsALegalMove(referee::Rules rules, const std::string& before, const int board[8][8]) {
    const std::string after = ArrayToPosition(board, before[32] == 'w' ? 'b' : 'w');
    for (const referee::LegalMove& m : referee::Moves(rules, before))
        if (m.after == after) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << after << " follows no legal move of " << before;
}

// A host stop sent while getmove runs, for an analysis that waits behind
// getmove, is the analysis's: getmove neither clears it nor takes it as its
// own (the first getmove of the library, with a large table, sets the engine
// up first, the longest time getmove holds the engine).
TEST_F(EngineContract, AStopBesideGetmoveReachesTheAnalysisBehindIt) {
    EngineSlot* slot = Load();
    ASSERT_NE(slot, nullptr);
    const auto getmove = plat::GetProc<getmove_t>(slot->module, "getmove");
    const auto command = plat::GetProc<enginecommand_t>(slot->module, "enginecommand");
    if (!getmove || !command) GTEST_SKIP() << slot->name << " exports no getmove and enginecommand";
    if (!EngineCanAnalyse(slot)) GTEST_SKIP() << slot->name << " does not analyse";
    WhiteSlot = slot;
    slot->EI_NewGame();
    // A table large enough that setting it up takes well past the 6 ms
    // before the stop (the sanitizers' builds make it several times slower).
    char reply[256] = "";
    command(kSanitized ? "set hashsize 64" : "set hashsize 256", reply);
    int board[8][8];
    InitialArray(board);
    char report[256] = "";
    HostMoveRecord record;
    int playnow = 0;
    int result = -1;
    std::thread outside([&] { result = getmove(board, PieceColourFirst, 0.05, report, &playnow, 0, 0, &record); });
    plat::Sleep(1);
    AnalysisMode = true;
    const bool started = StartAnalyse(slot);
    plat::Sleep(5);
    slot->EI_Stop();
    outside.join();
    ASSERT_TRUE(started);
    // getmove ran first (a move) or was refused beside the analysis (0, the
    // array untouched).
    if (result == 0) {
        int initial[8][8];
        InitialArray(initial);
        EXPECT_EQ(memcmp(board, initial, sizeof board), 0);
    } else {
        EXPECT_TRUE(FollowsALegalMove(rules_, INITIAL_POSITION_STRING, board)) << "getmove's array";
    }
    ASSERT_TRUE(plat::WaitForThread(slot->think.handle, kMoveWaitMs)) << "the stop sent beside getmove was lost";
    AnalysisMode = false;
}

// getmove between a stopped ponder search and its ponder hit: the ponder
// line the engine interface kept belongs to a board getmove has replaced, so
// the ponder hit and the thinks after it must play on a board the engine
// really holds (never take the line back on the wrong one).
TEST_F(EngineContract, GetmoveBetweenAStoppedPonderAndItsPonderHit) {
    MemoryLimitMb = 2;  // every set-up and getmove may empty the table
    EngineSlot* slot = Load();
    ASSERT_NE(slot, nullptr);
    const auto getmove = plat::GetProc<getmove_t>(slot->module, "getmove");
    if (!getmove) GTEST_SKIP() << slot->name << " exports no getmove";
    if (!EngineCanPonder(slot)) GTEST_SKIP() << slot->name << " does not ponder";
    if (const auto command = plat::GetProc<enginecommand_t>(slot->module, "enginecommand")) {
        char reply[256] = "";
        command("set hashsize 2", reply);
    }
    boxesAllowed_ = true;  // "move not found" where getmove's board lacks the move
    WhiteSlot = slot;
    VsEngineMode = true;
    // Black to move: black kings on d6 and g5, black men on a7 and e3, a white
    // man on c3.
    const std::string position = "....b....B.....B.....wb.........b";
    ASSERT_TRUE(referee::ValidPosition(position));
    ASSERT_FALSE(referee::After(rules_, position, "g5h4").empty()) << "the fixture's ponder-hit move";
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        slot->EI_SetupBoard(position.c_str());
        slot->EI_SetTime(600000, 600000);
        ASSERT_TRUE(StartPonder(slot));
        plat::Sleep(8);
        slot->EI_Stop();
        ASSERT_TRUE(plat::WaitForThread(slot->ponder.handle, kMoveWaitMs)) << "the ponder search did not stop";
        int board[8][8];
        PositionToArray(position, board);
        std::vector<std::string> boards = {position};
        if (GetmoveOnAnotherThread(getmove, board, PieceColourSecond, 0.02) != 0) {
            ASSERT_TRUE(FollowsALegalMove(rules_, position, board)) << "getmove's array";
            boards.push_back(ArrayToPosition(board, 'w'));
        }
        PossibleBoards possible(rules_, boards);
        ClearHostMessages();
        slot->EI_SetTime(600000, 600000);
        ASSERT_TRUE(StartPonderHit(slot, "g5h4"));
        plat::Sleep(30);
        slot->EI_Stop();
        ASSERT_TRUE(plat::WaitForThread(slot->ponderHit.handle, kMoveWaitMs)) << "the ponder hit did not stop";
        possible.Opponent("g5h4");
        possible.Engine(NextMove(slot));
        for (int think = 0; think < 4; ++think) {
            slot->EI_SetTime(100, 100);
            ASSERT_TRUE(StartThink(slot));
            possible.Engine(NextMove(slot));
        }
        if (HasFailure()) return;
    }
}

// The number islegal takes for a square: 1 for g1, 2 for e1, ... 32 for b8
// (the array's squares counted from White's lower right).
int IslegalNumber(const std::string& square) {
    const int col = square[0] - 'a', row = '8' - square[1];
    return 32 - (row * 4 + col / 2);
}

// After getmove or islegal the engine interface speaks of the board that
// call left, in the host's square names: the think that follows at once, an
// opponent's move made through EI_MakeMove or EI_PonderHit, and the think
// after it are moves of that board (the position after getmove's move with
// the other side to move; islegal's position as given), never of a turned or
// colour-swapped copy of it. An engine registered with
// BOARD_ARRAY_SETS_POSITION holds that board alone; another may still hold
// the new game's board (or the position given), and may answer the
// opponent's move with "move not found" only where it is no move of a board
// it may hold. The initial position for either side, then random positions
// rich in kings.
TEST_F(EngineContract, TheEngineInterfaceAfterABoardArrayCall) {
    MemoryLimitMb = 2;  // every new game may empty the table
    EngineSlot* slot = Load();
    ASSERT_NE(slot, nullptr);
    const auto getmove = plat::GetProc<getmove_t>(slot->module, "getmove");
    const auto islegal = plat::GetProc<islegal_t>(slot->module, "islegal");
    if (!getmove) GTEST_SKIP() << slot->name << " exports no getmove";
    boxesAllowed_ = true;  // checked below: only "move not found"
    WhiteSlot = slot;
    VsEngineMode = true;
    std::vector<std::string> positions = {INITIAL_POSITION_STRING,
                                          std::string(INITIAL_POSITION_STRING, 32) + "b"};
    std::mt19937 rng(35);
    while (positions.size() < 18) {
        const std::string position = rref::KingRichPosition(rng, 8, -1);
        if (!referee::Moves(rules_, position).empty()) positions.push_back(position);
    }
    enum Then { kThink, kOpponentThenThink, kPonderHit, kThens };
    const char* const kThenNames[] = {"a think at once", "EI_MakeMove, then a think", "EI_PonderHit"};
    for (size_t p = 0; p < positions.size(); ++p) {
        const std::string& given = positions[p];
        const int color = given[32] == 'w' ? PieceColourFirst : PieceColourSecond;
        for (const bool byGetmove : {true, false}) {
            if (!byGetmove && !islegal) continue;
            const Then then = static_cast<Then>((p + (byGetmove ? 0 : 1)) % kThens);
            SCOPED_TRACE(std::string(byGetmove ? "getmove" : "islegal") + " on " + given + ", then " +
                         kThenNames[then]);
            slot->EI_NewGame();
            int board[8][8];
            PositionToArray(given, board);
            std::string left = given;  // the board the call leaves, in the host's view
            if (byGetmove) {
                ASSERT_NE(GetmoveOnAnotherThread(getmove, board, color, 0.02), 0) << "getmove refused";
                ASSERT_TRUE(FollowsALegalMove(rules_, given, board)) << "getmove's array";
                left = ArrayToPosition(board, given[32] == 'w' ? 'b' : 'w');
            } else {
                const referee::LegalMove m = referee::Moves(rules_, given).front();
                HostMoveRecord record;
                EXPECT_EQ(islegal(board, color, IslegalNumber(m.from), IslegalNumber(m.to), &record), 1)
                    << m.text << " is legal";
            }
            std::vector<std::string> boards = {left};
            if (!CONTRACT_BOARD_ARRAY_SETS_POSITION) boards.insert(boards.end(), {INITIAL_POSITION_STRING, given});
            PossibleBoards possible(rules_, boards);
            slot->EI_SetTime(100, 100);
            const std::vector<referee::LegalMove> replies = referee::Moves(rules_, left);
            if (then == kThink || replies.empty()) {
                ASSERT_TRUE(StartThink(slot));
                possible.Engine(NextMove(slot));
                continue;
            }
            const std::string reply = replies[rng() % replies.size()].text;
            const size_t boxesBefore = boxes_.Boxes().size();
            if (then == kPonderHit && slot->EI_PonderHit) {
                ASSERT_TRUE(StartPonderHit(slot, reply.c_str()));
            } else {
                slot->EI_MakeMove(reply.c_str());
                ASSERT_TRUE(StartThink(slot));
            }
            const std::string answer = NextMove(slot);
            if (boxes_.Boxes().size() > boxesBefore) {
                possible.OpponentNotFound(reply);
            } else {
                possible.OpponentFound(reply);
            }
            possible.Engine(answer);
            if (HasFatalFailure()) return;
        }
    }
    for (const plat::MessageBoxRecord& box : boxes_.Boxes())
        EXPECT_TRUE(strcasestr(box.text.c_str(), "move not found")) << box.caption << ": " << box.text;
}

// "set hashsize" and "get hashsize" beside an engine-interface search: a
// size the engine answers 1 for is the one "get hashsize" reports once the
// search has ended and a new game begun; a refused one (0) changes nothing.
// Beside the search "get hashsize" reports the size in use, or is refused.
TEST_F(EngineContract, SizeCommandsBesideASearch) {
    EngineSlot* slot = Load();
    ASSERT_NE(slot, nullptr);
    const auto command = plat::GetProc<enginecommand_t>(slot->module, "enginecommand");
    if (!command) GTEST_SKIP() << slot->name << " exports no enginecommand";
    if (!slot->EI_Stop) GTEST_SKIP() << slot->name << " exports no EI_Stop";
    WhiteSlot = slot;
    // The first number in "get hashsize"'s reply, -1 when the engine does not
    // answer it.
    auto reportedSize = [&] {
        char reply[256] = "";
        if (command("get hashsize", reply) != 1) return -1;
        const char* digits = reply + strcspn(reply, "0123456789");
        return *digits ? atoi(digits) : -1;
    };
    auto setSize = [&](int mb) {
        char reply[256] = "";
        return command(("set hashsize " + std::to_string(mb)).c_str(), reply);
    };
    // Idle, the command takes effect: the test can see a size.
    slot->EI_NewGame();
    const int idle = setSize(4);
    if (idle == 1 && reportedSize() >= 0) {
        EXPECT_EQ(reportedSize(), 4);
    }

    struct Beside {
        const char* name;
        bool analysis;
    };
    for (const Beside& beside : {Beside{"a think", false}, Beside{"an analysis", true}}) {
        if (beside.analysis && !EngineCanAnalyse(slot)) continue;
        SCOPED_TRACE(beside.name);
        const int before = reportedSize();
        const int wanted = before == 8 ? 2 : 8;
        std::string position = INITIAL_POSITION_STRING;
        NewGameOnALongClock(slot);
        if (beside.analysis) {
            AnalysisMode = true;
            ASSERT_TRUE(StartAnalyse(slot));
        } else {
            VsEngineMode = true;
            ASSERT_TRUE(StartThink(slot));
        }
        ASSERT_TRUE(WaitForAReport(slot)) << "the search never reported";
        int answered = -1, reportedBeside = -1;
        std::thread outside([&] {
            answered = setSize(wanted);
            reportedBeside = reportedSize();
        });
        outside.join();
        EXPECT_TRUE(reportedBeside == -1 || reportedBeside == before) << reportedBeside;
        StopEngineThink(slot);
        if (!beside.analysis) {
            const std::string move = NextMove(slot);  // a stopped think may play nothing
            if (move != "(null)") ExpectLegal(position, move);
        }
        AnalysisMode = VsEngineMode = false;
        slot->EI_NewGame();
        if (before >= 0) {
            EXPECT_EQ(reportedSize(), answered == 1 ? wanted : before) << "answered " << answered;
        }
    }
}

// ---- Clock values beside a running search ------------------------------------------------------

// EI_SetTimeControl and EI_SetTime from a thread of another host while a
// think or an analysis runs (the suite's host never does it), and while a
// ponder search runs (the suite's host sets the times there before its
// ponder hit): no value the running search reads is written unguarded
// (ThreadSanitizer finds no race), and the search still ends (a think by its
// clock with a legal move, an analysis at the host's stop). The calls start
// as the search starts, so they meet the search's first reading of the clock.
TEST_F(EngineContract, ClockValuesBesideARunningSearch) {
    EngineSlot* slot = Load();
    ASSERT_NE(slot, nullptr);
    if (!slot->EI_Stop) GTEST_SKIP() << slot->name << " exports no EI_Stop";
    WhiteSlot = slot;
    // Sets the clocks (a time control of `minutes`, then `ms` left) over and
    // over for as long as it lives.
    class ClockSetter {
    public:
        ClockSetter(EngineSlot* slot, int minutes, int ms) : thread_([this, slot, minutes, ms] {
              while (!done_.load()) {
                  slot->EI_SetTimeControl(minutes, 0);
                  slot->EI_SetTime(ms, ms);
                  std::this_thread::yield();
              }
          }) {}
        ~ClockSetter() {
            done_ = true;
            thread_.join();
        }

    private:
        std::atomic<bool> done_{false};
        std::thread thread_;
    };
    {
        SCOPED_TRACE("a think");
        VsEngineMode = true;
        std::string position = INITIAL_POSITION_STRING;
        slot->EI_NewGame();
        slot->EI_SetTimeControl(1, 0);
        slot->EI_SetTime(kRemainingMs, kRemainingMs);
        ASSERT_TRUE(StartThink(slot));
        std::string move;
        {
            ClockSetter setter(slot, 1, kRemainingMs);
            move = NextMove(slot);
        }
        ASSERT_NO_FATAL_FAILURE(ExpectLegal(position, move));
        VsEngineMode = false;
    }
    if (EngineCanAnalyse(slot)) {
        SCOPED_TRACE("an analysis");
        NewGameOnALongClock(slot);
        AnalysisMode = true;
        ASSERT_TRUE(StartAnalyse(slot));
        {
            // A second at most: an analysis may search without reporting.
            ClockSetter setter(slot, 10, kLongClockMs);
            WaitForAReport(slot, ThinkRunning, 1000);
        }
        StopEngineThink(slot);
        AnalysisMode = false;
    }
    if (EngineCanPonder(slot)) {
        SCOPED_TRACE("a ponder search");
        VsEngineMode = true;
        // The clocks the game has: a ponder hit may answer within the limits
        // its ponder search began with.
        ASSERT_NO_FATAL_FAILURE(PonderBeside(slot, [&] {
            ClockSetter setter(slot, 1, kRemainingMs);
            WaitForAReport(slot, PonderRunning, 1000);
        }));
        VsEngineMode = false;
    }
}

// ---- The analysis hand-over -------------------------------------------------------------------
//
// A call that changes the board while an analysis runs (a host other than
// the suite's need not stop it first) either stops the analysis and waits
// for it, or finds it not yet begun: never both on one board.

// Board changes hammered against analyses that are just starting; now and
// then a think on the new board must play a move of that board.
TEST_F(EngineContract, BoardChangesAgainstAStartingAnalysis) {
    if (!CONTRACT_HANDS_OVER_ANALYSIS) GTEST_SKIP() << "the engine's host stops an analysis before a board change";
    MemoryLimitMb = 2;  // every set-up may empty the table
    EngineSlot* slot = Load();
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(EngineCanAnalyse(slot));
    WhiteSlot = slot;
    std::mt19937 rng(11);
    for (int round = 0; round < 120; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::string position = round % 2 ? kMiddle : INITIAL_POSITION_STRING;
        slot->EI_SetupBoard(position.c_str());
        AnalysisMode = true;
        ASSERT_TRUE(StartAnalyse(slot));
        switch (rng() % 4) {
            case 0: break;
            case 1: std::this_thread::yield(); break;
            case 2: plat::Sleep(0); break;
            default: plat::Sleep(1); break;
        }
        switch (round % 3) {
            case 0:
                position = kKings;
                slot->EI_SetupBoard(position.c_str());
                break;
            case 1:
                position = INITIAL_POSITION_STRING;
                slot->EI_NewGame();
                break;
            default: {
                const referee::LegalMove move = referee::Moves(rules_, position).at(0);
                position = move.after;
                slot->EI_MakeMove(move.text.c_str());
                break;
            }
        }
        // An analysis that began after the change analyses the new board
        // until the host stops it.
        StopEngineThink(slot);
        AnalysisMode = false;
        if (round % 10 == 9) {
            VsEngineMode = true;
            slot->EI_SetTime(kRemainingMs, kRemainingMs);
            ASSERT_TRUE(StartThink(slot));
            ExpectLegal(position, NextMove(slot));
            VsEngineMode = false;
        }
        if (HasFatalFailure()) return;
    }
}

// The hand-over stops the analysis with a stop of the engine's own: the
// ponder hit or think that takes the board over (from a thread of another
// host, without a stop first) searches on; a 100-hour clock keeps it
// searching until the host's stop.
TEST_F(EngineContract, TheHandOverLeavesTheFollowingSearchRunning) {
    if (!CONTRACT_HANDS_OVER_ANALYSIS) GTEST_SKIP() << "the engine's host stops an analysis before a board change";
    EngineSlot* slot = Load();
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(EngineCanAnalyse(slot));
    WhiteSlot = slot;
    for (const bool ponderHit : {true, false}) {
        if (ponderHit && !slot->EI_PonderHit) continue;
        SCOPED_TRACE(ponderHit ? "a ponder hit" : "a think");
        std::string position = INITIAL_POSITION_STRING;
        NewGameOnALongClock(slot);
        AnalysisMode = true;
        ASSERT_TRUE(StartAnalyse(slot));
        ASSERT_TRUE(WaitForAReport(slot)) << "the analysis never reported";
        AnalysisMode = false;
        std::string opponent;
        if (ponderHit) {
            const referee::LegalMove move = referee::Moves(rules_, position).at(0);
            opponent = move.text;
            position = move.after;
        }
        std::atomic<bool> ended{false};
        std::string answer;
        std::thread caller([&] {
            const char* move = ponderHit ? slot->EI_PonderHit(opponent.c_str()) : slot->EI_Think();
            answer = move ? move : "(null)";
            ended = true;
        });
        const bool handedOver = plat::WaitForThread(slot->think.handle, kMoveWaitMs);
        if (handedOver) {
            plat::Sleep(500);
            EXPECT_FALSE(ended.load()) << "the search after the hand-over was broken off";
        }
        slot->EI_Stop();
        caller.join();
        ASSERT_TRUE(handedOver) << "the analysis was not stopped by the hand-over";
        if (answer != "(null)") ExpectLegal(position, answer);  // a stopped search may play nothing
        if (HasFatalFailure()) return;
    }
}

// ---- Loading and unloading -----------------------------------------------------------------

// Fifty games, each with the engine loaded afresh: the library
// is really unloaded each time and the process does not grow.
TEST_F(EngineContract, FiftyLoadsAndUnloads) {
    const std::string mapped = tree_->Root() + "/Engines/" + CONTRACT_FILE;
    // Small tables: loading stays quick under the sanitizers, and a table
    // left behind by each unloading still adds up to far more than the bound.
    MemoryLimitMb = 2;
    long warm = 0;
    for (int cycle = 0; cycle < 50; ++cycle) {
        EngineSlot* slot = Load();
        ASSERT_NE(slot, nullptr);
        WhiteSlot = slot;
        VsEngineMode = true;
        slot->EI_NewGame();
        slot->EI_SetTimeControl(1, 0);
        if (cycle % 5 == 0) {
            // Some of the games play a move (which fills the engine's tables).
            slot->EI_SetTime(kRemainingMs / 4, kRemainingMs / 4);
            ASSERT_TRUE(StartThink(slot));
            std::string position = INITIAL_POSITION_STRING;
            ExpectLegal(position, NextMove(slot));
        }
        UnloadEngines();
        ClearHostMessages();
        ASSERT_FALSE(Mapped(mapped)) << "the library stays mapped after its unloading";
        if (cycle == 9) warm = ResidentBytes();
    }
    if (!kSanitized) {
        // Leak detection covers this under the sanitizers, whose allocators
        // keep freed memory for a while.
        const long grown = ResidentBytes() - warm;
        EXPECT_LT(grown, 24L << 20) << "the process grew by " << (grown >> 20) << " MB over 40 loads";
    }
}

// ---- No legal move ---------------------------------------------------------------------------

// White's man on a1 is blocked by black men on b2 and c3 (and cannot take
// b2); black's man on h8 is blocked by white men on g7 and f6 in the same
// way. White to move in the first, black in the second.
std::string Position(const std::vector<std::pair<std::string, char>>& pieces, char side) {
    std::string text(32, '.');
    for (const auto& [square, piece] : pieces) {
        int col = square[0] - 'a', row = '8' - square[1];
        text[row * 4 + col / 2] = piece;
    }
    return text + side;
}

TEST_F(EngineContract, NullWhenTheSideToMoveHasNoMove) {
    EngineSlot* slot = Load();
    ASSERT_NE(slot, nullptr);
    WhiteSlot = slot;
    VsEngineMode = true;
    const std::string whiteStuck = Position({{"a1", 'w'}, {"b2", 'b'}, {"c3", 'b'}, {"e7", 'b'}}, 'w');
    const std::string blackStuck = Position({{"h8", 'b'}, {"g7", 'w'}, {"f6", 'w'}, {"c1", 'w'}}, 'b');
    for (const std::string& position : {whiteStuck, blackStuck}) {
        SCOPED_TRACE(position);
        ASSERT_TRUE(referee::Moves(rules_, position).empty());
        slot->EI_SetupBoard(position.c_str());
        slot->EI_SetTimeControl(1, 0);
        slot->EI_SetTime(kRemainingMs, kRemainingMs);
        ASSERT_TRUE(StartThink(slot));
        EXPECT_EQ(NextMove(slot), "(null)");
    }
    // The user's move leaves the engine (black) without a move: EI_MakeMove
    // then EI_Think, and EI_PonderHit, both answer null.
    const std::string before = Position({{"h8", 'b'}, {"g7", 'w'}, {"f6", 'w'}, {"c1", 'w'}}, 'w');
    ASSERT_EQ(referee::After(rules_, before, "c1d2"), Position({{"h8", 'b'}, {"g7", 'w'}, {"f6", 'w'}, {"d2", 'w'}}, 'b'));
    slot->EI_SetupBoard(before.c_str());
    slot->EI_SetTime(kRemainingMs, kRemainingMs);
    slot->EI_MakeMove("c1d2");
    ASSERT_TRUE(StartThink(slot));
    EXPECT_EQ(NextMove(slot), "(null)");
    if (slot->EI_PonderHit) {
        slot->EI_SetupBoard(before.c_str());
        slot->EI_SetTime(kRemainingMs, kRemainingMs);
        ASSERT_TRUE(StartPonderHit(slot, "c1d2"));
        EXPECT_EQ(NextMove(slot), "(null)");
    }
}

// ---- Out of step -----------------------------------------------------------------------------

// After an opponent move the engine cannot match, it neither searches nor
// plays on a board that differs from the host's: EI_Think and EI_PonderHit
// answer null until the next EI_NewGame or EI_SetupBoard. The engine may
// show a "move not found" box for the move.
struct OutOfStepCase {
    const char* name;
    std::string text;
    bool recoverBySetup;
};
void PrintTo(const OutOfStepCase& c, std::ostream* out) { *out << '"' << c.text.substr(0, 20) << '"'; }

class OutOfStep : public EngineContract, public ::testing::WithParamInterface<OutOfStepCase> {};

TEST_P(OutOfStep, NoMoveUntilTheNextSetUp) {
    const OutOfStepCase& c = GetParam();
    boxesAllowed_ = true;
    EngineSlot* slot = Load();
    ASSERT_NE(slot, nullptr);
    WhiteSlot = slot;
    VsEngineMode = true;
    slot->EI_NewGame();
    slot->EI_SetTimeControl(1, 0);
    // The engine plays Black: White's move does not exist.
    slot->EI_SetTime(kRemainingMs, kRemainingMs);
    slot->EI_MakeMove(c.text.c_str());
    ASSERT_TRUE(StartThink(slot));
    EXPECT_EQ(NextMove(slot), "(null)") << "played on after " << c.text;
    slot->EI_SetTime(kRemainingMs, kRemainingMs);
    ASSERT_TRUE(StartThink(slot));
    EXPECT_EQ(NextMove(slot), "(null)") << "a second think played on";
    if (slot->EI_PonderHit) {
        slot->EI_SetTime(kRemainingMs, kRemainingMs);
        ASSERT_TRUE(StartPonderHit(slot, "c3d4"));
        EXPECT_EQ(NextMove(slot), "(null)") << "EI_PonderHit played on";
    }
    if (EngineCanAnalyse(slot)) {
        // Nor does an analysis search that board: no search report comes.
        // An engine's analysis returns at once then, or waits for the stop
        // without searching (the random mover); one that searches reports
        // its first iteration at once, long before the second this waits.
        AnalysisMode = true;
        ClearHostMessages();
        ASSERT_TRUE(StartAnalyse(slot));
        bool reported = WaitForAReport(slot, ThinkRunning, 1000);
        // What the worker reported before it ended.
        HostMessage message;
        EngineSlot* from = nullptr;
        while (!reported && GetEngineMessage(&message, 0, &from))
            reported = from == slot && message.message != WM_ENGINE_MOVE;
        EXPECT_FALSE(reported) << "EI_Analyse searched a board that is not the host's";
        StopEngineThink(slot);
        AnalysisMode = false;
    }
    // A move that would be legal on the engine's stale board changes nothing.
    slot->EI_SetTime(kRemainingMs, kRemainingMs);
    slot->EI_MakeMove("c3d4");
    ASSERT_TRUE(StartThink(slot));
    EXPECT_EQ(NextMove(slot), "(null)") << "played on after a later move";
    for (const plat::MessageBoxRecord& box : boxes_.Boxes())
        EXPECT_TRUE(strcasestr(box.text.c_str(), "move not found") || box.caption == "Move list")
            << box.caption << ": " << box.text;
    // Back in step.
    std::string position = INITIAL_POSITION_STRING;
    if (c.recoverBySetup) {
        slot->EI_SetupBoard(position.c_str());
    } else {
        slot->EI_NewGame();
    }
    slot->EI_SetTime(kRemainingMs, kRemainingMs);
    ASSERT_TRUE(StartThink(slot));
    ExpectLegal(position, NextMove(slot));
}

const OutOfStepCase kOutOfStepCases[] = {
    {"NoSuchSquares_NewGame", "a1h8", false},
    {"NoSuchSquares_SetUp", "a1h8", true},
    {"BlacksMoveWhenWhiteIsToMove", "f6e5", true},
    {"EmptyText", "", false},
    {"CaptureThatIsNot", "c3:d4:e5", true},
    {"OverlongText", std::string(300, 'c'), true},
};

INSTANTIATE_TEST_SUITE_P(Host, OutOfStep, ::testing::ValuesIn(kOutOfStepCases),
                         [](const ::testing::TestParamInfo<OutOfStepCase>& info) { return info.param.name; });

}  // namespace
