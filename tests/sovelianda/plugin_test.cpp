// The Sovelianda plug-in loaded through the platform layer as the host and
// outside hosts load it: its exports, its name before initialisation, a game
// through the exports refereed by the reference rules, the database binding,
// the board-array exports, and loading and unloading without growth.
#include <dlfcn.h>

#include <cstring>
#include <fstream>

#include "board_array.h"
#include "engine_interface.h"
#include "fake_tabelink.h"
#include "platform.h"
#include "test_support.h"

namespace {

using namespace sovtest;

// Each Plugin is one load of the plug-in file and, when it goes out of scope, one unload. A failed
// load leaves library null, which every test checks before binding anything.
struct Plugin {
    plat::LibraryHandle library = nullptr;
    // Resolves an export and casts it to the given function type. A missing name records a
    // non-fatal failure naming the export, and the caller gets null back.
    template <typename Fn>
    Fn Bind(const char* name) {
        Fn f = plat::GetProc<Fn>(library, name);
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
    Plugin() { library = plat::LoadLibrary(SOVELIANDA_PLUGIN_FILE); }
    // Only a handle that actually loaded is freed. This is why a plain block scope around a Plugin
    // is enough to make one load and unload cycle.
    ~Plugin() {
        if (library) plat::FreeLibrary(library);
    }
};

// Reads the first field of /proc/self/statm, the process's total size in pages. The result stays 0
// when the file cannot be read.
long VirtualPages() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    return pages;
}

TEST(SoveliandaPlugin, ExportsAndName) {
    Plugin p;
    ASSERT_NE(p.library, nullptr) << plat::LastLibraryError();
    // All seventeen exports, the engine-interface calls and the board-array calls, must resolve.
    for (const char* name : {"EI_Initialization", "EI_GetName", "EI_EGDB", "EI_NewGame", "EI_SetupBoard",
                             "EI_SetTimeControl", "EI_SetTime", "EI_MakeMove", "EI_Think", "EI_PonderHit",
                             "EI_Ponder", "EI_Analyse", "EI_Stop", "EI_OnExit", "getmove", "islegal",
                             "enginecommand"})
        EXPECT_NE(plat::GetProcAddress(p.library, name), nullptr) << name;
    EXPECT_EQ(plat::GetProcAddress(p.library, "EI_SetSearchInfoEx"), nullptr);
    EXPECT_EQ(plat::GetProcAddress(p.library, "EngineStartup"), nullptr) << "only the interface is exported";
    // The name is asked before EI_Initialization has been called.
    EXPECT_STREQ(p.Bind<EI_GetName_t>("EI_GetName")(), "Sovelianda 1.01");
}

TEST(SoveliandaPlugin, GameThroughTheExports) {
    Plugin p;
    ASSERT_NE(p.library, nullptr);
    fakedb::FakeTabelink fake;
    fakedb::Init(fake);
    // Initialised with no report callback.
    p.Bind<EI_Initialization_t>("EI_Initialization")(nullptr, 8);
    p.Bind<EI_EGDB_t>("EI_EGDB")(&fake.object);
    // Binding the fake object must load exactly one base, "russian".
    EXPECT_EQ(fake.loads, std::vector<std::string>{"russian"});
    auto newGame = p.Bind<EI_NewGame_t>("EI_NewGame");
    auto setTime = p.Bind<EI_SetTime_t>("EI_SetTime");
    auto think = p.Bind<EI_Think_t>("EI_Think");
    auto makeMove = p.Bind<EI_MakeMove_t>("EI_MakeMove");
    p.Bind<EI_SetTimeControl_t>("EI_SetTimeControl")(1, 0);
    newGame();
    std::mt19937 rng(11);
    rref::Position pos = rref::FromText(kStart);
    // The start text ends in 'w', so the engine plays White on even plies. The game stops early
    // once the side to move has no legal move.
    for (int ply = 0; ply < 80; ++ply) {
        const std::vector<rref::Move> legal = rref::Generator(pos).LegalMoves();
        if (legal.empty()) break;
        if (ply % 2 == 0) {
            setTime(400, 400);
            const char* reply = think();
            ASSERT_NE(reply, nullptr);
            // A null result means the engine's reply is not a legal move under the reference
            // rules.
            const rref::Move* played = rref::FindByEngineText(legal, reply);
            ASSERT_NE(played, nullptr) << reply << " in " << rref::ToText(pos);
            pos = rref::Apply(pos, *played);
        } else {
            // The fixed seed 11 makes the opponent's random moves, and so the whole game,
            // repeatable.
            const rref::Move& m = legal[rng() % legal.size()];
            makeMove(rref::EngineText(m).c_str());
            pos = rref::Apply(pos, m);
        }
    }
    p.Bind<EI_OnExit_t>("EI_OnExit")();
}

TEST(SoveliandaPlugin, BoardArrayExports) {
    Plugin p;
    ASSERT_NE(p.library, nullptr);
    auto getmove = p.Bind<getmove_t>("getmove");
    auto islegal = p.Bind<islegal_t>("islegal");
    auto command = p.Bind<enginecommand_t>("enginecommand");
    // Dark squares are those with (x + y) even. Rows 0 to 2 get code 6 and rows 5 to 7 get code 5,
    // twelve of each.
    int board[8][8] = {};
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
            if ((x + y) % 2 == 0) board[x][y] = y <= 2 ? 6 : y >= 5 ? 5 : 0;
    HostMoveRecord r{};
    EXPECT_EQ(islegal(board, 2, 11, 15, &r), 1);
    char str[256];
    int playnow = 0;
    // getmove writes its chosen move into board itself, which is what the rank count below
    // inspects.
    EXPECT_EQ(getmove(board, 2, 0.05, str, &playnow, 0, 0, &r), 3);
    int onRank4 = 0;
    for (int x = 0; x < 8; ++x) onRank4 += board[x][3] == 6;
    EXPECT_EQ(onRank4, 1) << "one man of the side to move moved from rank 3 to rank 4";
    char reply[256];
    // This name text differs from EI_GetName's, which reads "Sovelianda 1.01".
    EXPECT_EQ(command("name", reply), 1);
    EXPECT_STREQ(reply, "Sovelianda v. 1.01");
}

// Each load starts the engine afresh (a private copy would not tell), and
// unloading really frees the library and its table.
TEST(SoveliandaPlugin, LoadAndUnloadCycles) {
    long before = 0;
    for (int cycle = 0; cycle < 50; ++cycle) {
        {
            Plugin p;
            ASSERT_NE(p.library, nullptr);
            // Each cycle asks for a 64-sized table, matching the 64 MB per table that the final
            // bound allows.
            p.Bind<EI_Initialization_t>("EI_Initialization")(nullptr, 64);
            p.Bind<EI_NewGame_t>("EI_NewGame")();
            p.Bind<EI_SetTime_t>("EI_SetTime")(100, 100);
            ASSERT_NE(p.Bind<EI_Think_t>("EI_Think")(), nullptr);
            // EI_OnExit is called only on odd cycles, so unloading is checked both with and
            // without it.
            if (cycle % 2) p.Bind<EI_OnExit_t>("EI_OnExit")();
        }
        // RTLD_NOLOAD only finds a library that is already resident. A non-null result means
        // closing the Plugin did not really unload it.
        EXPECT_EQ(dlopen(SOVELIANDA_PLUGIN_FILE, RTLD_NOW | RTLD_NOLOAD), nullptr) << "still loaded";
        // The baseline is taken after cycle 4, so growth during the first five cycles is left out.
        // The remaining 45 cycles must stay under 64 MB / 4096 = 16384 pages in total.
        if (cycle == 4) before = VirtualPages();
    }
    // 45 leaked tables of 64 MB would be gigabytes.
    EXPECT_LT(VirtualPages() - before, 64L * 1024 * 1024 / 4096);
}

}  // namespace
