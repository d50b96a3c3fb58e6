// The Zetpel plug-in through the real loader and the host's engine slots:
// its exports, and a game move with its console output compared with
// golden lines.
#include <gtest/gtest.h>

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
