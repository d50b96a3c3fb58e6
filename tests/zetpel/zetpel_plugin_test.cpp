// The Zetpel plug-in through the real loader and the host's engine slots:
// its exports, and a game move with its console output compared with
// golden lines.
#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "draughts_reference.h"
#include "engine_host.h"
#include "play_flags.h"
#include "platform.h"
#include "stdout_capture.h"

namespace {

const char* const kStartDiagram =
    "\n\t\t  b   b   b   b \n\t\tb   b   b   b   \n\t\t  b   b   b   b \n\t\t.   .   .   .   \n"
    "\t\t  .   .   .   . \n\t\tw   w   w   w   \n\t\t  w   w   w   w \n\t\tw   w   w   w   \n\n";
const char* const kAfterC3D4 =
    "\n\t\t  b   b   b   b \n\t\tb   b   b   b   \n\t\t  b   b   b   b \n\t\t.   .   .   .   \n"
    "\t\t  .   w   .   . \n\t\tw   .   w   w   \n\t\t  w   w   w   w \n\t\tw   w   w   w   \n\n";

}  // namespace

TEST(ZetpelPlugin, ExportsTheThirteenCoreNames) {
    plat::LibraryHandle lib = plat::LoadLibrary("..\\Engines\\Zetpel.dll");
    ASSERT_NE(lib, nullptr) << plat::LastLibraryError();
    for (const char* name : {"EI_Initialization", "EI_GetName", "EI_NewGame", "EI_SetupBoard", "EI_SetTimeControl",
                             "EI_SetTime", "EI_MakeMove", "EI_Think", "EI_PonderHit", "EI_Ponder", "EI_Analyse",
                             "EI_Stop", "EI_OnExit"})
        EXPECT_NE(plat::GetProcAddress(lib, name), nullptr) << name;
    EXPECT_EQ(plat::GetProcAddress(lib, "EI_EGDB"), nullptr);
    EXPECT_EQ(plat::GetProcAddress(lib, "EI_SetSearchInfoEx"), nullptr);
    // The name before any initialisation.
    auto getName = plat::GetProc<EI_GetName_t>(lib, "EI_GetName");
    ASSERT_NE(getName, nullptr);
    EXPECT_STREQ(getName(), "Zetpel");
    plat::FreeLibrary(lib);
}

TEST(ZetpelPlugin, RunTreeHasTheEmptyTableFolder) {
    EXPECT_TRUE(std::filesystem::is_directory("../ED/Zetpel"));
}

TEST(ZetpelPlugin, GameMoveThroughTheHostWithItsConsoleLines) {
    if (std::filesystem::exists("../ED/Zetpel") && !std::filesystem::is_empty("../ED/Zetpel"))
        GTEST_SKIP() << "table files in the run tree change the console output";
    std::string out, move;
    {
        zt::StdoutCapture capture;
        EngineSlot* slot = LoadEngineOrRefuse("Zetpel.dll", kEngineCantBeLoaded);
        ASSERT_NE(slot, nullptr);
        BlackSlot = slot;
        VsEngineMode = true;
        EXPECT_STREQ(slot->name, "Zetpel");
        slot->EI_NewGame();
        slot->EI_SetTimeControl(0, 200);  // a budget of 100 ms
        slot->EI_SetTime(0, 0);
        slot->EI_MakeMove("c3d4");
        ASSERT_TRUE(StartThink(slot));
        HostMessage message;
        EngineSlot* from = nullptr;
        while (GetEngineMessage(&message, 20000, &from))
            if (message.message == WM_ENGINE_MOVE) break;
        ASSERT_EQ(message.message, WM_ENGINE_MOVE);
        ASSERT_TRUE(message.hasText);
        move = message.text;
        UnloadEngines();
        out = capture.Text();
    }
    // The reply is one of Black's legal moves after c3-d4.
    rref::Position p = rref::FromText(INITIAL_POSITION_STRING);
    bool found = false;
    for (const rref::Move& m : rref::Generator(p).LegalMoves())
        if (rref::MoveText(m) == "c3d4") p = rref::Apply(p, m);
    for (const rref::Move& m : rref::Generator(p).LegalMoves()) found = found || rref::MoveText(m) == move;
    EXPECT_TRUE(found) << move;
    EXPECT_EQ(out, std::string(kStartDiagram) + kAfterC3D4 + "move " + move + "\n");
}

namespace {

// The process's virtual size: a table that is allocated and never freed
// shows here even where its pages were never touched.
long VirtualKb() {
    FILE* f = fopen("/proc/self/statm", "r");
    long pages = 0;
    if (f) {
        if (fscanf(f, "%ld", &pages) != 1) pages = 0;
        fclose(f);
    }
    return pages * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

TEST(ZetpelPlugin, RepeatedGamesAndUnloadsDoNotGrowTheProcess) {
    // Each cycle loads the plug-in, searches (its transposition table is
    // some 30 MB), and unloads it; what a cycle allocates is given back.
    long afterWarmUp = 0;
    for (int cycle = 0; cycle < 50; ++cycle) {
        plat::LibraryHandle lib = plat::LoadLibrary("..\\Engines\\Zetpel.dll");
        ASSERT_NE(lib, nullptr) << plat::LastLibraryError();
        auto init = plat::GetProc<EI_Initialization_t>(lib, "EI_Initialization");
        auto newGame = plat::GetProc<EI_NewGame_t>(lib, "EI_NewGame");
        auto setTime = plat::GetProc<EI_SetTime_t>(lib, "EI_SetTime");
        auto think = plat::GetProc<EI_Think_t>(lib, "EI_Think");
        auto onExit = plat::GetProc<EI_OnExit_t>(lib, "EI_OnExit");
        {
            zt::StdoutCapture quiet;
            init(nullptr, 64);
            newGame();
            setTime(0, 0);
            ASSERT_NE(think(), nullptr);
            if (cycle % 2) onExit();  // freed by EI_OnExit, or else at unloading
        }
        plat::FreeLibrary(lib);
        if (cycle == 4) afterWarmUp = VirtualKb();
    }
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_LT(VirtualKb() - afterWarmUp, 40 * 1024) << "kB grown over 45 cycles";
#else
    (void)afterWarmUp;  // the sanitizers' own bookkeeping makes the size meaningless
#endif
}
