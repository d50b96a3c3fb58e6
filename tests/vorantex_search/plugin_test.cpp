// The Vorantex plug-in as the host uses it: loaded from ..\Engines\ through
// the platform layer, bound by name, driven with the host's call orders
// and worker threads, its moves refereed by the tests' own English-checkers
// rules.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <random>

#include "engine_interface.h"
#include "fake_tabelink.h"
#include "platform.h"
#include "plugin_binding.h"
#include "reference_checkers.h"

namespace {

namespace fs = std::filesystem;

// ---- Search reports -------------------------------------------------------------------

std::mutex gReportMutex;
int gReportCount = 0;
std::vector<std::string> gBadReports;

void Bad(const std::string& what) {
    std::lock_guard<std::mutex> lock(gReportMutex);
    gBadReports.push_back(what);
}

bool IsNumber(const char* text) {
    if (!text || !*text) return false;
    char* end = nullptr;
    strtol(text, &end, 10);
    return *end == '\0';
}

void EI_CALL OnSearchInfo(int, int depth, int speed, const char* line, const char* current) {
    {
        std::lock_guard<std::mutex> lock(gReportMutex);
        ++gReportCount;
    }
    if (!line || !current) Bad("null text in a numeric report");
    if (depth < 0 || speed < 0) Bad("negative depth or speed");
    if (line && strlen(line) > 255) Bad("numeric best line too long");
}

void EI_CALL OnSearchInfoEx(const char* score, const char* depth, const char* speed, char** line, char* current) {
    {
        std::lock_guard<std::mutex> lock(gReportMutex);
        ++gReportCount;
    }
    if (!IsNumber(score) || !IsNumber(depth)) Bad("score or depth not a number");
    if (!speed || (!IsNumber(speed) && strcmp(speed, "---") != 0)) Bad("bad speed text");
    if (!line) {
        Bad("null address of the best line");
    } else if (*line) {
        if (strlen(*line) > 255) Bad("best line longer than 255");
        (*line)[0] = (*line)[0];  // writable
    }
    if (current) current[0] = current[0];
}

// ---- A loaded engine ------------------------------------------------------------------

struct Engine : enginetest::BoundPlugin {
    ~Engine() { Unload(); }
    // The shared library (not a private copy), as the host loads it; true
    // when every entry this engine exports is there.
    bool Bind(const char* path) {
        return BoundPlugin::Load(path, false) && HasGameEntries() && SetSearchInfoEx && EGDB && Ponder &&
               PonderHit && Analyse && Stop;
    }
    // The host's loading steps.
    void Load(Tabelink* database, bool textReports) {
        Initialization(OnSearchInfo, 8);
        if (textReports) SetSearchInfoEx(OnSearchInfoEx);
        name = GetName();
        EGDB(database);
    }
    void Unload() {
        if (!library) return;
        OnExit();
        Free();
    }
    std::string name;
};

using Worker = enginetest::HostWorker;

// A run tree of the test's own, with the plug-in copied into its Engines
// folder under the given names; the working folder is its Program folder.
class PluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldDir_ = cwd;
        root_ = fs::temp_directory_path() / ("vorantex_plugin_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "Program");
        fs::create_directories(root_ / "Engines");
        for (const char* name : {"Vorantex.dll", "VorantexB.dll"})
            fs::copy_file(VORANTEX_PLUGIN_FILE, root_ / "Engines" / name);
        ASSERT_EQ(chdir((root_ / "Program").c_str()), 0);
        fakedb::Init(database_);
        {
            std::lock_guard<std::mutex> lock(gReportMutex);
            gReportCount = 0;
            gBadReports.clear();
        }
    }
    void TearDown() override {
        ASSERT_EQ(chdir(oldDir_.c_str()), 0);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
        std::lock_guard<std::mutex> lock(gReportMutex);
        EXPECT_TRUE(gBadReports.empty()) << gBadReports.front();
    }

    std::string oldDir_;
    fs::path root_;
    fakedb::FakeTabelink database_;
};

TEST_F(PluginTest, ExportsAndName) {
    Engine e;
    ASSERT_TRUE(e.Bind("..\\Engines\\Vorantex.dll")) << plat::LastLibraryError();
    // The engines dialog asks for the name without initialising.
    const char* name = e.GetName();
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "Vorantex Checkers 1.13");
    EXPECT_LT(strlen(name), 128u);
    e.Free();  // never initialised: no EI_OnExit

    Engine loaded;
    ASSERT_TRUE(loaded.Bind("..\\Engines\\Vorantex.dll"));
    loaded.Load(&database_.object, true);
    EXPECT_EQ(loaded.name, "Vorantex Checkers 1.13");
    ASSERT_EQ(database_.loads.size(), 1u);
    EXPECT_EQ(database_.loads[0], "checkers");
    loaded.Unload();
    EXPECT_TRUE(fs::exists(root_ / "Engines" / "Vorantex.lht")) << "the learning file is written at exit";

    // Without a database.
    Engine bare;
    ASSERT_TRUE(bare.Bind("..\\Engines\\Vorantex.dll"));
    bare.Load(nullptr, false);
    bare.NewGame();
    bare.SetTime(1000, 1000);
    char* move = bare.Think();
    ASSERT_NE(move, nullptr);
    EXPECT_FALSE(refck::After(INITIAL_POSITION_STRING, move).empty()) << move;
    bare.Unload();
}

TEST_F(PluginTest, GiveawayBuildsLoadWithTheirNames) {
    struct Build {
        const char* file;
        const char* name;
        const char* rule;
    };
    const Build builds[] = {
        {VORANTEX_RUSSIAN_LOSERS_FILE, "Vorantex Losers 1.46", "russianlosers"},
        {VORANTEX_CHECKERS_LOSERS_FILE, "Vorantex Checkers Losers 1.13", "checkerslosers"},
    };
    for (const Build& b : builds) {
        fs::copy_file(b.file, root_ / "Engines" / "Giveaway.dll", fs::copy_options::overwrite_existing);
        Engine e;
        ASSERT_TRUE(e.Bind("..\\Engines\\Giveaway.dll")) << plat::LastLibraryError();
        database_.loads.clear();
        e.Load(&database_.object, false);
        EXPECT_EQ(e.name, b.name);
        ASSERT_EQ(database_.loads.size(), 1u);
        EXPECT_EQ(database_.loads[0], b.rule);
        e.Unload();
    }
}

// Two copies of the engine play each other with the host's call order of a
// match game; the host referees every move with its own rules.
TEST_F(PluginTest, TwoEnginesPlayAGame) {
    Engine white, black;
    ASSERT_TRUE(white.Bind("..\\Engines\\Vorantex.dll"));
    ASSERT_TRUE(black.Bind("..\\Engines\\VorantexB.dll"));
    white.Load(&database_.object, true);
    black.Load(&database_.object, false);
    std::string position = INITIAL_POSITION_STRING;
    white.SetupBoard(position.c_str());
    black.SetupBoard(position.c_str());
    white.SetTimeControl(1, 0);
    black.SetTimeControl(1, 0);
    int plies = 0;
    for (; plies < 40; ++plies) {
        Engine& mover = (plies % 2 == 0) ? white : black;
        Engine& other = (plies % 2 == 0) ? black : white;
        if (refck::Moves(position).empty()) break;
        mover.SetTime(1000, 1000);
        char* move = nullptr;
        Worker think;
        think.Start([&] { move = mover.Think(); });
        ASSERT_TRUE(think.Join());
        ASSERT_NE(move, nullptr) << "ply " << plies;
        const std::string after = refck::After(position, move);
        ASSERT_FALSE(after.empty()) << "illegal move " << move << " in " << position;
        position = after;
        // The same buffer goes to the other engine.
        other.MakeMove(move);
    }
    EXPECT_GT(plies, 10);
    {
        std::lock_guard<std::mutex> lock(gReportMutex);
        EXPECT_GT(gReportCount, 0);
    }
    white.Stop();
    black.Stop();
    white.Unload();
    black.Unload();
}

// A game against random replies with pondering on: the host starts the
// ponder worker after each engine move and sends the user's move through
// the ponder-hit worker; the engine's moves stay legal for the host's
// board. Then the engines are unloaded while pondering.
TEST_F(PluginTest, PonderingGameAndUnloadDuringPonder) {
    Engine e;
    ASSERT_TRUE(e.Bind("..\\Engines\\Vorantex.dll"));
    e.Load(&database_.object, true);
    e.NewGame();
    e.SetTimeControl(1, 0);
    e.SetTime(1000, 1000);
    std::string position = INITIAL_POSITION_STRING;  // the engine plays Black
    std::mt19937 rng(3);
    std::vector<std::unique_ptr<Worker>> ponders;
    for (int turn = 0; turn < 10; ++turn) {
        ponders.push_back(std::make_unique<Worker>());
        ponders.back()->Start([&e] { e.Ponder(); });
        const auto moves = refck::Moves(position);
        if (moves.empty()) break;
        if (rng() % 2) plat::Sleep(150);  // let the line be built, sometimes
        const std::string user = moves[rng() % moves.size()].text;
        position = refck::After(position, user);
        e.SetTime(1000, 1000);
        char* reply = nullptr;
        Worker hit;
        hit.Start([&] { reply = e.PonderHit(user.c_str()); });
        ASSERT_TRUE(hit.Join());
        if (!reply) {
            EXPECT_TRUE(refck::Moves(position).empty()) << "null only without a move";
            break;
        }
        const std::string after = refck::After(position, reply);
        ASSERT_FALSE(after.empty()) << "illegal move " << reply << " in " << position;
        position = after;
    }
    // Unload while the last ponder runs: stop, wait for the workers, exit.
    ponders.push_back(std::make_unique<Worker>());
    ponders.back()->Start([&e] { e.Ponder(); });
    plat::Sleep(50);
    e.Stop();
    for (auto& p : ponders) ASSERT_TRUE(p->Join()) << "the stop was lost";
    e.Unload();
}

TEST_F(PluginTest, StopBeforeTheAnalysisWorkerStarts) {
    Engine e;
    ASSERT_TRUE(e.Bind("..\\Engines\\Vorantex.dll"));
    e.Load(nullptr, true);
    e.SetupBoard(INITIAL_POSITION_STRING);
    for (int round = 0; round < 3; ++round) {
        Worker analyse;
        e.Stop();  // the user steps back at once
        analyse.Start([&e] { e.Analyse(); });
        ASSERT_TRUE(analyse.Join()) << "the stop was lost";
        e.MakeMove(round == 0 ? "c3d4" : round == 1 ? "b6c5" : "d4:c5:b6");
    }
    // The analysis still runs until the host's stop, then the host unloads.
    Worker analyse;
    analyse.Start([&e] { e.Analyse(); });
    plat::Sleep(100);
    e.Stop();
    ASSERT_TRUE(analyse.Join());
    e.Unload();
}

}  // namespace
