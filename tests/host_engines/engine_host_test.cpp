// Loading engine plug-ins through the real loader, refusals, the database
// binding at start-up, and two instances of one plug-in file.
#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

#include "engine_host.h"
#include "play_flags.h"
#include "settings.h"
#include "run_tree.h"

namespace {

using Names = std::vector<std::string>;

TEST(EngineLoading, LoadsBindsAndInitialisesInOrderOnTheWindowThread) {
    RunTree tree;
    EngineSlot* slot = new EngineSlot;
    LoadEngine(slot, "TestEngine.dll");
    ASSERT_EQ(slot->loaded, 1);
    EngineProbe probe(slot);
    EXPECT_STREQ(slot->name, "Test Engine");
    EXPECT_NE(slot->EI_NewGame, nullptr);
    EXPECT_NE(slot->EI_Stop, nullptr);
    EXPECT_NE(slot->EI_Analyse, nullptr);
    EXPECT_NE(slot->EI_OnExit, nullptr);
    EXPECT_NE(slot->EI_EGDB, nullptr);

    std::vector<LoggedCall> log = probe.Log();
    ASSERT_EQ(probe.Names(), (Names{"EI_Initialization", "EI_SetSearchInfoEx", "EI_GetName", "EI_EGDB"}));
    EXPECT_EQ(log[0].args, "64");  // the memory limit
    EXPECT_EQ(log[3].args, "null");  // no database library bound
    for (const LoggedCall& call : log) EXPECT_EQ(call.thread, probe.ThreadId()) << call.name;
    BlackSlot = slot;
}

TEST(EngineLoading, MemoryLimitSettingReachesTheEngineUnchanged) {
    RunTree tree;
    for (int32_t limit : {64, 0, 512}) {
        SCOPED_TRACE(limit);
        MemoryLimitMb = limit;
        EngineSlot* slot = new EngineSlot;
        LoadEngine(slot, "TestEngine.dll");
        std::vector<LoggedCall> log = EngineProbe(slot).Log();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0].name, "EI_Initialization");
        EXPECT_EQ(log[0].args, std::to_string(limit));
        DiscardEngineSlot(slot);
    }
    MemoryLimitMb = 64;
}

struct LoadCase {
    const char* file;
    bool loads;
    Names calls;  // what the plug-in saw while it was loaded
};

TEST(EngineLoading, RequiredAndOptionalEntries) {
    const LoadCase cases[] = {
        // A plug-in without EI_GetName is refused after it was initialised.
        {"TestEngineNoName.dll", false, {"EI_Initialization", "EI_SetSearchInfoEx"}},
        {"TestEngineNoInit.dll", false, {}},
        // An entry the host calls in every game is missing: refused untouched.
        {"TestEngineNoThink.dll", false, {}},
        // Optional entries missing: the engine loads.
        {"TestEngineNoExEgdb.dll", true, {"EI_Initialization", "EI_GetName"}},
        {"TestEngineNoAnalyse.dll", true, {"EI_Initialization", "EI_SetSearchInfoEx", "EI_GetName", "EI_EGDB"}},
        {"TestEngineNoStop.dll", true, {"EI_Initialization", "EI_SetSearchInfoEx", "EI_GetName", "EI_EGDB"}},
        {"TestEngineNoPonder.dll", true, {"EI_Initialization", "EI_SetSearchInfoEx", "EI_GetName", "EI_EGDB"}},
    };
    RunTree tree;
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.file);
        EngineSlot* slot = new EngineSlot;
        LoadEngine(slot, c.file);
        EXPECT_EQ(slot->loaded, c.loads ? 1 : 0);
        ASSERT_NE(slot->module, nullptr);  // a refused library stays for the caller to free
        EXPECT_EQ(EngineProbe(slot).Names(), c.calls);
        DiscardEngineSlot(slot);
    }
    EXPECT_EQ(FindEngineSlot(1), nullptr);
}

TEST(EngineLoading, FileNamesMustNameAFileOfTheEnginesFolder) {
    RunTree tree;
    const std::string longest = std::string(240, 'x') + ".dll";  // 244 characters
    const std::string tooLong = std::string(241, 'x') + ".dll";
    // A file of the engines folder that is a copy of the test engine stands
    // under every name it can have: a refusal below is for the name alone.
    struct Case {
        std::string name;
        bool file;  // a copy of the engine has that name in the folder
        bool loads;
    } const cases[] = {
        {"Test..Engine.dll", true, true},
        {"TestEngine..dll", true, true},
        {"..TestEngine.dll", true, true},
        {"...dll", true, true},
        {longest, true, true},
        {tooLong, true, false},
        {"Sub\\TestEngine.dll", true, false},  // a plain file name on Linux, a path to the loader
        {"Missing.dll", false, false},
        {"", false, false},
        {"../Engines/TestEngine.dll", false, false},
        {"..\\Engines\\TestEngine.dll", false, false},
        {"sub/TestEngine.dll", false, false},
        {"..", false, false},
        {".", false, false},
    };
    for (const Case& c : cases)
        if (c.file) std::filesystem::copy_file("../Engines/TestEngine.dll", "../Engines/" + c.name);
    ASSERT_TRUE(plat::LoadLibrary("..\\Engines\\TestEngine.dll"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Where the file is there, the name alone decides.
        if (c.file) {
            EXPECT_EQ(IsPlainEngineFileName(c.name.c_str()), c.loads);
        }
        EngineSlot* slot = new EngineSlot;
        LoadEngine(slot, c.name.c_str());
        EXPECT_EQ(slot->loaded, c.loads ? 1 : 0);
        EXPECT_EQ(slot->module != nullptr, c.loads);
        if (c.loads) {
            EXPECT_STREQ(slot->name, "Test Engine");
        }
        DiscardEngineSlot(slot);
    }
    EXPECT_FALSE(IsPlainEngineFileName(nullptr));
    EngineSlot* slot = new EngineSlot;
    LoadEngine(slot, nullptr);
    EXPECT_EQ(slot->loaded, 0);
    DiscardEngineSlot(slot);
}

TEST(EngineLoading, LongDisplayNameIsCut) {
    RunTree tree;
    // Configure the instance before the host loads it: a second load of the
    // same file is the same instance.
    plat::LibraryHandle early = plat::LoadLibrary("..\\Engines\\TestEngine.dll");
    ASSERT_NE(early, nullptr);
    const std::string longName(300, 'N');
    EngineProbe(early).Configure("name", longName.c_str());
    WhiteSlot = new EngineSlot;
    LoadEngine(WhiteSlot, "TestEngine.dll");
    ASSERT_EQ(WhiteSlot->loaded, 1);
    EXPECT_EQ(std::string(WhiteSlot->name), longName.substr(0, kEngineNameSize - 1));
    UnloadEngines();
    plat::FreeLibrary(early);
}

std::vector<bool> cursorCalls;
void RecordCursor(bool wait) { cursorCalls.push_back(wait); }

TEST(EngineLoading, WaitCursorEndsOnEveryOutcome) {
    RunTree tree;
    SetEngineCursorHook(RecordCursor);
    for (const char* file : {"TestEngine.dll", "TestEngineNoName.dll", "TestEngineNoThink.dll", "Missing.dll", "a/b"}) {
        SCOPED_TRACE(file);
        cursorCalls.clear();
        EngineSlot* slot = new EngineSlot;
        LoadEngine(slot, file);
        EXPECT_EQ(cursorCalls, (std::vector<bool>{true, false}));
        DiscardEngineSlot(slot);
    }
    cursorCalls.clear();
    UnloadEngines();
    EXPECT_EQ(cursorCalls, (std::vector<bool>{true, false}));
    SetEngineCursorHook(nullptr);
}

struct RefusalCase {
    const char* file;
    const char* text;
    bool refused;
};

TEST(EngineRefusals, CallersRefuseWithTheirTextAndCaption) {
    const RefusalCase cases[] = {
        {"TestEngineNoName.dll", kEngineCantBeLoaded, true},
        {"TestEngineNoInit.dll", kFirstEngineCantBeLoaded, true},
        {"Missing.dll", kSecondEngineCantBeLoaded, true},
        {"../TestEngine.dll", kEngineCantBeLoaded, true},
        {"TestEngine.dll", kEngineCantBeLoaded, false},
    };
    EXPECT_STREQ(kEngineCantBeLoaded, "Engine can't be loaded");
    EXPECT_STREQ(kFirstEngineCantBeLoaded, "First engine can't be loaded");
    EXPECT_STREQ(kSecondEngineCantBeLoaded, "Second engine can't be loaded");
    RunTree tree;
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.file);
        plat::MessageBoxRecorder boxes;
        EngineSlot* slot = LoadEngineOrRefuse(c.file, c.text);
        if (!c.refused) {
            ASSERT_NE(slot, nullptr);
            EXPECT_EQ(slot->loaded, 1);
            EXPECT_TRUE(boxes.Boxes().empty());
            DiscardEngineSlot(slot);
            continue;
        }
        EXPECT_EQ(slot, nullptr);
        auto shown = boxes.Boxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, c.text);
        EXPECT_EQ(shown[0].caption, "ERROR");
        EXPECT_EQ(shown[0].flags & 0xF0u, plat::MB_ICONERROR);
    }
}

TEST(EngineRefusals, AnalysisNeedsAnalyseAndStop) {
    struct Case {
        const char* file;
        bool analyses;
    };
    const Case cases[] = {
        {"TestEngineNoAnalyse.dll", false},
        {"TestEngineNoStop.dll", false},  // EI_Analyse could never be stopped
        {"TestEngineNoName.dll", false},
        {"Missing.dll", false},
        {"TestEngine.dll", true},
    };
    RunTree tree;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        plat::MessageBoxRecorder boxes;
        EXPECT_EQ(LoadAnalysisEngine(c.file), c.analyses);
        if (c.analyses) {
            ASSERT_NE(WhiteSlot, nullptr);
            EXPECT_TRUE(EngineCanAnalyse(WhiteSlot));
            EXPECT_TRUE(boxes.Boxes().empty());
            continue;
        }
        EXPECT_EQ(WhiteSlot, nullptr);
        auto shown = boxes.Boxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "Engine does not support Analyse mode");
        EXPECT_EQ(shown[0].caption, "ERROR");
    }
    // A plug-in that cannot analyse is never started through a null entry.
    EngineSlot* slot = new EngineSlot;
    LoadEngine(slot, "TestEngineNoAnalyse.dll");
    ASSERT_EQ(slot->loaded, 1);
    EXPECT_FALSE(StartAnalyse(slot));
    EXPECT_FALSE(ThinkRunning(slot));
    BlackSlot = slot;
    EngineSlot* noStop = new EngineSlot;
    LoadEngine(noStop, "TestEngineNoStop.dll");
    EXPECT_FALSE(StartAnalyse(noStop));
    EXPECT_FALSE(StartPonder(noStop));  // nothing could stop it at unloading
    WhiteSlot = noStop;
}

TEST(EngineRefusals, NoPonderWithoutPonderEntries) {
    RunTree tree;
    WhiteSlot = new EngineSlot;
    LoadEngine(WhiteSlot, "TestEngineNoPonder.dll");
    ASSERT_EQ(WhiteSlot->loaded, 1);
    EXPECT_FALSE(EngineCanPonder(WhiteSlot));
    EXPECT_FALSE(StartPonder(WhiteSlot));
    EXPECT_FALSE(StartPonderHit(WhiteSlot, "c3d4"));
    EXPECT_FALSE(PonderRunning(WhiteSlot));
    EXPECT_FALSE(PonderHitRunning(WhiteSlot));
    // A slot that is not loaded starts nothing.
    EngineSlot* unloaded = new EngineSlot;
    EXPECT_FALSE(StartThink(unloaded));
    EXPECT_FALSE(StartAnalyse(unloaded));
    EXPECT_FALSE(StartPonder(unloaded));
    EXPECT_FALSE(StartPonderHit(unloaded, "c3d4"));
    DiscardEngineSlot(unloaded);
}

// ---- The database library -----------------------------------------------------------

struct DatabaseCase {
    const char* library;  // installed as Engines/Tabelink.dll ("" for none)
    const char* box;      // the one box shown, or null
    const char* engineSees;
};

TEST(DatabaseBinding, EachFailureShowsItsBoxAndEnginesGetNull) {
    const DatabaseCase cases[] = {
        {"", "Not found endgame database access library Tabelink.dll", "null"},
        {"TabelinkNoExport.dll", "Can't find GetEGDB_imp() in library Tabelink.dll", "null"},
        {"TabelinkNull.dll", "GetEGDB_imp() returned zero", "null"},
        {"TabelinkWorking.dll", nullptr, "FakeTables 6"},
    };
    for (const DatabaseCase& c : cases) {
        SCOPED_TRACE(c.library);
        RunTree tree(c.library);
        plat::MessageBoxRecorder boxes;
        BindEndgameDatabase();
        auto shown = boxes.Boxes();
        if (c.box) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, c.box);
            EXPECT_EQ(shown[0].caption, "Error");
            EXPECT_EQ(EndgameDatabase, nullptr);
        } else {
            EXPECT_TRUE(shown.empty());
            ASSERT_NE(EndgameDatabase, nullptr);
        }
        // The host goes on: an engine loads and receives the object or null.
        WhiteSlot = new EngineSlot;
        LoadEngine(WhiteSlot, "TestEngine.dll");
        ASSERT_EQ(WhiteSlot->loaded, 1);
        std::vector<LoggedCall> log = EngineProbe(WhiteSlot).Log();
        int egdb = FindCall(log, "EI_EGDB");
        ASSERT_GE(egdb, 0);
        EXPECT_EQ(log[static_cast<size_t>(egdb)].args, c.engineSees);
        UnloadEngines();
        EndgameDatabase = nullptr;
    }
}

// ---- One plug-in file in both slots ---------------------------------------------------------

TEST(EngineInstances, SameFileInBothSlotsGivesTwoIndependentEngines) {
    RunTree tree;
    WhiteSlot = new EngineSlot;
    BlackSlot = new EngineSlot;
    LoadEngine(WhiteSlot, "TestEngine.dll");
    LoadEngine(BlackSlot, "TestEngine.dll");
    ASSERT_EQ(WhiteSlot->loaded, 1);
    ASSERT_EQ(BlackSlot->loaded, 1);
    EXPECT_NE(WhiteSlot->module, BlackSlot->module);
    EXPECT_NE(reinterpret_cast<void*>(WhiteSlot->EI_Think), reinterpret_cast<void*>(BlackSlot->EI_Think));
    EngineProbe white(WhiteSlot), black(BlackSlot);
    // Each instance was initialised once, by its own loading.
    EXPECT_EQ(white.Names(), (Names{"EI_Initialization", "EI_SetSearchInfoEx", "EI_GetName", "EI_EGDB"}));
    EXPECT_EQ(black.Names(), white.Names());

    // A self-match opening: each engine keeps its own board.
    WhiteSlot->EI_NewGame();
    BlackSlot->EI_NewGame();
    ASSERT_TRUE(StartThink(WhiteSlot));
    HostMessage message;
    EngineSlot* from = nullptr;
    ASSERT_TRUE(WaitEngineMessage(&message, 5000, &from));
    ASSERT_EQ(message.message, unsigned(WM_ENGINE_MOVE));
    EXPECT_EQ(from, WhiteSlot);
    EXPECT_EQ(std::string(message.text), "a3b4");  // the first legal move of the host's order
    EXPECT_EQ(white.Position(), "bbbbbbbbbbbb....w....wwwwwwwwwwwb");
    EXPECT_EQ(black.Position(), INITIAL_POSITION_STRING);
    BlackSlot->EI_MakeMove(message.text);
    EXPECT_EQ(black.Position(), white.Position());

    white.KeepLogInFile();
    black.KeepLogInFile();
    black.ClearLog();
    white.ClearLog();
    UnloadEngines();
    // Both instances were stopped and told to exit, each once.
    EXPECT_EQ(white.Names(), (Names{"EI_Stop", "EI_OnExit"}));
    EXPECT_EQ(black.Names(), (Names{"EI_Stop", "EI_OnExit"}));
}

TEST(EngineInstances, UnloadingFreesTheLibrary) {
    RunTree tree;
    WhiteSlot = new EngineSlot;
    LoadEngine(WhiteSlot, "TestEngine.dll");
    ASSERT_EQ(WhiteSlot->loaded, 1);
    EngineProbe(WhiteSlot).Configure("name", "Changed");
    WhiteSlot->EI_NewGame();
    UnloadEngines();
    // Loaded again, the engine starts afresh: nothing of the first instance
    // survived its unloading.
    WhiteSlot = new EngineSlot;
    LoadEngine(WhiteSlot, "TestEngine.dll");
    ASSERT_EQ(WhiteSlot->loaded, 1);
    EXPECT_STREQ(WhiteSlot->name, "Test Engine");
    EXPECT_EQ(EngineProbe(WhiteSlot).Names(), (Names{"EI_Initialization", "EI_SetSearchInfoEx", "EI_GetName", "EI_EGDB"}));
}

TEST(EngineInstances, UnloadEnginesUnloadsSlotsThatPlayNoColour) {
    RunTree tree;
    plat::LibraryHandle watcher = plat::LoadLibrary("..\\Engines\\TestEngine.dll");
    EngineProbe probe(watcher);
    // A match's engines before its first game: loaded, but neither plays a colour.
    EngineSlot* first = LoadEngineOrRefuse("TestEngine.dll", kFirstEngineCantBeLoaded);
    EngineSlot* second = LoadEngineOrRefuse("TestEngineNoPonder.dll", kSecondEngineCantBeLoaded);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    uint32_t firstSerial = first->serial, secondSerial = second->serial;
    MatchMode = true;
    VsEngineMode = true;
    AnalysisMode = true;
    probe.ClearLog();
    UnloadEngines();
    EXPECT_FALSE(VsEngineMode);
    EXPECT_FALSE(MatchMode);
    EXPECT_FALSE(AnalysisMode);
    EXPECT_EQ(FindEngineSlot(firstSerial), nullptr);
    EXPECT_EQ(FindEngineSlot(secondSerial), nullptr);
    EXPECT_EQ(probe.Names(), (Names{"EI_Stop", "EI_OnExit"}));
    plat::FreeLibrary(watcher);
}

}  // namespace
