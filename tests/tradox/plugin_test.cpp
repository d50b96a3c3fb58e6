// Tradox_1_4.dll as outside programs load it, through the platform layer:
// its exports, whole games against a random mover checked by the shared
// reference, the board-array interface (islegal, getmove, enginecommand)
// with its refusals and a fuzz run, and repeated loading and unloading.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "board_array.h"
#include "draughts_reference.h"
#include "engine_interface.h"
#include "fake_tabelink.h"
#include "platform.h"
#include "plugin_binding.h"

namespace {

// Each fixture holds its own instance, loaded in SetUp, with every export bound through the shared
// plugin binding from the library named by TRADOX_FILE.
struct Tradox : enginetest::BoundPlugin {
    bool Load() { return BoundPlugin::Load(TRADOX_FILE); }
};

class TradoxPlugin : public ::testing::Test {
protected:
    // A failed load stops the test and prints the platform's last library error.
    void SetUp() override { ASSERT_TRUE(engine.Load()) << plat::LastLibraryError(); }
    Tradox engine;
};

// GetName must already answer before Initialization has been called; every other bound entry point
// only has to be present.
TEST_F(TradoxPlugin, ExportsAndNameBeforeInitialisation) {
    ASSERT_NE(engine.GetName, nullptr);
    EXPECT_STREQ(engine.GetName(), "Tradox 1.4 Ostrel");
    for (void* f : {(void*)engine.Initialization, (void*)engine.EGDB, (void*)engine.NewGame, (void*)engine.SetupBoard,
                    (void*)engine.SetTimeControl, (void*)engine.SetTime, (void*)engine.MakeMove, (void*)engine.Think,
                    (void*)engine.Ponder, (void*)engine.PonderHit, (void*)engine.Analyse, (void*)engine.Stop,
                    (void*)engine.OnExit, (void*)engine.islegal, (void*)engine.getmove, (void*)engine.enginecommand})
        EXPECT_NE(f, nullptr);
    // Lookups by plain name must fail: the search-info hook is not exported, and the library
    // exports no symbol under the plain name MakeMove.
    EXPECT_EQ(plat::GetProcAddress(engine.library, "EI_SetSearchInfoEx"), nullptr);
    EXPECT_EQ(plat::GetProcAddress(engine.library, "MakeMove"), nullptr);  // internals stay hidden
}

TEST_F(TradoxPlugin, GamesAgainstARandomMoverAreLegalByTheReference) {
    engine.Initialization(nullptr, 8);
    // A fixed seed makes the random mover's choices, and so all four games, repeat exactly from
    // run to run.
    std::mt19937 rng(99);
    int engineMoves = 0;
    for (int game = 0; game < 4; ++game) {
        engine.NewGame();
        engine.SetTimeControl(0, 0);
        rref::Position p = rref::FromText(INITIAL_POSITION_STRING);
        // The engine plays White in games 0 and 2 and Black in games 1 and 3, so both colours are
        // covered.
        const bool engineWhite = game % 2 == 0;
        // Games are capped at 120 plies; a game cut off by the cap gets no result check below.
        for (int ply = 0; ply < 120; ++ply) {
            const std::vector<rref::Move> moves = rref::Generator(p).LegalMoves();
            // A side with no legal move has lost, so the game ends there.
            if (moves.empty()) break;
            if (p.whiteToMove == engineWhite) {
                const char* reply = engine.Think();
                ASSERT_NE(reply, nullptr);
                // The engine's reply text is matched against the reference's legal moves; a null
                // match means the move is illegal by the reference.
                const rref::Move* played = rref::FindByEngineText(moves, reply);
                ASSERT_NE(played, nullptr) << "illegal engine move " << reply << " in " << rref::ToText(p);
                p = rref::Apply(p, *played);
                ++engineMoves;
            } else {
                // The random move is sent to the engine in the engine's own text, so the engine's
                // position and the reference position stay in step.
                const rref::Move& m = moves[rng() % moves.size()];
                const std::string text = rref::EngineText(m);
                engine.MakeMove(text.c_str());
                p = rref::Apply(p, m);
            }
        }
        // The engine never loses to a random mover.
        const bool engineToMove = p.whiteToMove == engineWhite;
        // With no legal move for the side to move, that side has lost, so it must not be the
        // engine.
        if (rref::Generator(p).LegalMoves().empty()) {
            EXPECT_FALSE(engineToMove) << rref::ToText(p);
        }
    }
    // Across the four games more than 40 engine moves must have been played.
    EXPECT_GT(engineMoves, 40);
    engine.OnExit();
}

// ---- Board-array interface -------------------------------------------------------

// The array of a reference position: 6/10 are the pieces that move up the
// array (the reference's White), 5/9 the others.
void ToArray(const rref::Position& p, int board[8][8]) {
    // The array is indexed [file][rank] from a1, while the reference's squares run row by row from
    // the top. For example, x=0, y=0 (a1) reads sq[56].
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) {
            const char c = p.sq[(7 - y) * 8 + x];
            // Every character other than w, W, b or B, light squares included, becomes 0.
            board[x][y] = c == 'w' ? 6 : c == 'W' ? 10 : c == 'b' ? 5 : c == 'B' ? 9 : 0;
        }
}

// This is the inverse of ToArray. Any code other than 5, 6, 9 or 10 becomes an empty square, and
// the up-mover is the reference's White.
rref::Position FromArray(int board[8][8], bool upMoverToMove) {
    rref::Position p;
    p.sq.fill('.');
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) {
            const int v = board[x][y];
            p.sq[(7 - y) * 8 + x] = v == 6 ? 'w' : v == 10 ? 'W' : v == 5 ? 'b' : v == 9 ? 'B' : '.';
        }
    p.whiteToMove = upMoverToMove;
    return p;
}

// Gives the 1..32 square number of array cell (x, y): four squares per rank, counted from x=7 down
// in pairs. Worked examples: (2,2) gives 8+2+1 = 11 (c3), (3,3) gives 12+2+1 = 15 (d4), and (6,4)
// gives 16+0+1 = 17 (g5).
int Number(int x, int y) { return 4 * y + (7 - x) / 2 + 1; }

// Every byte is set to 0x55, so any write by the plugin, even a zero, shows up in a whole-record
// memcmp.
HostMoveRecord Marked() {
    HostMoveRecord r;
    memset(&r, 0x55, sizeof r);
    return r;
}

bool Untouched(const HostMoveRecord& r) {
    const HostMoveRecord m = Marked();
    return memcmp(&r, &m, sizeof r) == 0;
}

TEST_F(TradoxPlugin, IsLegalOnTheInitialArray) {
    int board[8][8];
    ToArray(rref::FromText(INITIAL_POSITION_STRING), board);
    HostMoveRecord r = Marked();
    // Colour 2 is the up-mover, so 11 to 15 is c3-d4 by Number. path[1] holds the landing square
    // and from/to hold array coordinates.
    ASSERT_EQ(engine.islegal(board, 2, 11, 15, &r), 1);
    EXPECT_EQ(r.jumps, 0);
    EXPECT_EQ(r.oldpiece, 6);
    EXPECT_EQ(r.newpiece, 6);
    EXPECT_EQ(r.from[0], 2);
    EXPECT_EQ(r.from[1], 2);
    EXPECT_EQ(r.to[0], 3);
    EXPECT_EQ(r.to[1], 3);
    EXPECT_EQ(r.path[1][0], 3);
    EXPECT_EQ(r.path[1][1], 3);
    EXPECT_EQ(r.path[2][0], 0) << "the record is cleared before each fill";
    // Not a move, the other colour's move, other numbers: 0, record untouched.
    for (auto [color, from, to] : {std::tuple{2, 11, 19}, std::tuple{1, 11, 15}, std::tuple{2, 0, 99}}) {
        HostMoveRecord u = Marked();
        EXPECT_EQ(engine.islegal(board, color, from, to, &u), 0);
        EXPECT_TRUE(Untouched(u));
    }
    EXPECT_EQ(engine.islegal(board, 2, 11, 15, nullptr), 1);  // a null record is not written
}

TEST_F(TradoxPlugin, CrowningCaptureRecord) {
    // An up-mover's man on b6 takes c7, is crowned on d8 and goes on as a
    // king: takes f6 and lands on g5 or h4.
    int board[8][8] = {};
    // The up-mover's man is on b6, down-mover men are on c7 and f6, and a down-mover king is on
    // h8.
    board[1][5] = 6;
    board[2][6] = 5;
    board[5][5] = 5;
    board[7][7] = 9;
    HostMoveRecord r = Marked();
    // Number(1,5) is 24 (b6) and Number(6,4) is 17 (g5).
    ASSERT_EQ(engine.islegal(board, 2, Number(1, 5), Number(6, 4), &r), 1);
    EXPECT_EQ(r.jumps, 2);
    EXPECT_EQ(r.oldpiece, 6);
    EXPECT_EQ(r.newpiece, 10);
    EXPECT_EQ((std::pair{r.from[0], r.from[1]}), (std::pair{1, 5}));
    EXPECT_EQ((std::pair{r.to[0], r.to[1]}), (std::pair{6, 4}));
    EXPECT_EQ((std::pair{r.path[1][0], r.path[1][1]}), (std::pair{3, 7}));
    EXPECT_EQ((std::pair{r.path[2][0], r.path[2][1]}), (std::pair{6, 4}));
    EXPECT_EQ((std::pair{r.del[0][0], r.del[0][1]}), (std::pair{2, 6}));
    EXPECT_EQ((std::pair{r.del[1][0], r.del[1][1]}), (std::pair{5, 5}));
    EXPECT_EQ(r.delpiece[0], 5);
    EXPECT_EQ(r.delpiece[1], 5);
    // The other landing, h4, is Number(7,3) = 13 and must also be accepted; the record is reused
    // here without being marked again.
    EXPECT_EQ(engine.islegal(board, 2, Number(1, 5), Number(7, 3), &r), 1);
}

TEST_F(TradoxPlugin, EngineCommands) {
    struct Case {
        const char* command;
        int result;
        const char* reply;  // null: reply untouched
    } cases[] = {
        {"name", 1, "Tradox engine v1.4"},
        {"help", 0, "missing.htm"},
        {"set hashsize 500", 1, nullptr},
        {"set hashsize 0", 0, nullptr},
        {"set hashsize", 0, nullptr},
        {"set hashsize 64", 1, nullptr},
        {"set hashsize -3", 1, nullptr},
        {"set book whatever", 0, nullptr},
        {"get hashsize", 0, nullptr},
        {"get book", 0, nullptr},
        {"get protocolversion", 1, "2"},
        {"get gametype", 1, "25"},
        {"get nothing", 0, "?"},
        {"hello", 0, "?"},
        {"", 0, "?"},
    };
    for (const Case& c : cases) {
        char reply[300];
        // Filling the buffer with '#' and terminating it lets an unwritten reply show as '#' at
        // index 0.
        memset(reply, '#', sizeof reply);
        reply[299] = 0;
        EXPECT_EQ(engine.enginecommand(c.command, reply), c.result) << c.command;
        if (c.reply) EXPECT_STREQ(reply, c.reply) << c.command;
        else EXPECT_EQ(reply[0], '#') << c.command;
    }
    char reply[300];
    ASSERT_EQ(engine.enginecommand("about", reply), 1);
    const std::string about = reply;
    // The about reply must hold exactly four newlines and open with the name line.
    EXPECT_EQ(std::count(about.begin(), about.end(), '\n'), 4);
    EXPECT_EQ(about.rfind("Tradox engine v1.4\n", 0), 0u);
    EXPECT_NE(about.find("\nEngine which plays Russian checkers\n2007\n"), std::string::npos);
    // Overlong words are cut at 255 characters; replies fit 256 bytes.
    const std::string longWord = "get " + std::string(5000, 'g');
    memset(reply, '#', sizeof reply);
    EXPECT_EQ(engine.enginecommand(longWord.c_str(), reply), 0);
    // reply[256] still holding '#' shows that at most 256 bytes were written, that is 255
    // characters plus the terminator.
    EXPECT_EQ(reply[256], '#');
    // A null command or a null reply buffer is refused with 0.
    EXPECT_EQ(engine.enginecommand(nullptr, reply), 0);
    EXPECT_EQ(engine.enginecommand("name", nullptr), 0);
}

TEST_F(TradoxPlugin, GetMoveSingleMoveAndRefusals) {
    // One legal move: played at once, result 3, the single-move line.
    int board[8][8] = {};
    board[2][2] = 6;  // c3 takes d4
    board[3][3] = 5;
    // The down-mover keeps its h8 man after the capture.
    board[7][7] = 5;
    char str[256] = "";
    int playnow = 0;
    HostMoveRecord r = Marked();
    // The move is applied to the array in place: c3 and d4 are cleared and the man lands on e5,
    // which is [4][4].
    EXPECT_EQ(engine.getmove(board, 2, 1.0, str, &playnow, 0, 0, &r), 3);
    EXPECT_EQ(std::string(str).rfind("[only move][depth 0][move ", 0), 0u) << str;
    EXPECT_EQ(board[2][2], 0);
    EXPECT_EQ(board[3][3], 0);
    EXPECT_EQ(board[4][4], 6);
    EXPECT_EQ(r.jumps, 1);
    EXPECT_EQ(playnow, 0);

    // Refusals: 0, array and record untouched.
    int initial[8][8];
    ToArray(rref::FromText(INITIAL_POSITION_STRING), initial);
    // getmove must return 0 and leave both the record and the array as they were. islegal must
    // then refuse the same board and colour; that check is skipped for a NaN time, because islegal
    // takes no time.
    auto refuse = [&](int (*b)[8], int color, double time, const char* what) {
        int copy[8][8];
        if (b) memcpy(copy, b, sizeof copy);
        HostMoveRecord u = Marked();
        int flag = 0;
        EXPECT_EQ(engine.getmove(b, color, time, str, &flag, 0, 0, &u), 0) << what;
        EXPECT_TRUE(Untouched(u)) << what;
        if (b) {
            EXPECT_EQ(0, memcmp(copy, b, sizeof copy)) << what;
        }
        if (!std::isnan(time)) {
            HostMoveRecord v = Marked();
            EXPECT_EQ(engine.islegal(b, color, 11, 15, &v), 0) << what;
            EXPECT_TRUE(Untouched(v)) << what;
        }
    };
    refuse(nullptr, 2, 1, "null board");
    refuse(initial, 0, 1, "colour 0");
    refuse(initial, 3, 1, "colour 3");
    refuse(initial, 2, std::nan(""), "time not a number");
    // Square e5 ([4][4]) is empty in the initial position, so each code other than 0, 5, 6, 9 and
    // 10 placed there must be refused.
    for (int code : {1, 2, 3, 4, 7, 8, 11, 16, -1, 1 << 20}) {
        int bad[8][8];
        memcpy(bad, initial, sizeof bad);
        bad[4][4] = code;
        refuse(bad, 2, 1, "bad code");
    }
    int crowded[8][8];
    memcpy(crowded, initial, sizeof crowded);
    // d4 is empty in the initial position; a man there makes thirteen up-movers.
    crowded[3][3] = 6;  // thirteen up-movers
    refuse(crowded, 2, 1, "thirteen pieces");

    // A null playnow and an endless time with the caller's flag set are
    // handled: the flag ends the search, and is never written.
    int flag = 1;
    EXPECT_EQ(engine.getmove(initial, 2, INFINITY, str, &flag, 1, 0, nullptr), 3);
    EXPECT_EQ(flag, 1);
    // This getmove played a move into the array, so it is rebuilt before the next call.
    ToArray(rref::FromText(INITIAL_POSITION_STRING), initial);
    EXPECT_EQ(engine.getmove(initial, 2, 0.0, nullptr, nullptr, 0, 0, nullptr), 3);

    // No legal move: 2, array unchanged.
    int blocked[8][8] = {};
    // The a1 man cannot step to b2 and cannot take it, because c3 behind it is occupied.
    blocked[0][0] = 6;
    blocked[1][1] = 5;
    blocked[2][2] = 5;
    int copy[8][8];
    memcpy(copy, blocked, sizeof copy);
    EXPECT_EQ(engine.getmove(blocked, 2, 0.01, str, &playnow, 0, 0, &r), 2);
    EXPECT_EQ(0, memcmp(copy, blocked, sizeof copy));
}

TEST_F(TradoxPlugin, EveryGetMoveMoveIsLegalAndAcceptedByIsLegal) {
    int board[8][8];
    ToArray(rref::FromText(INITIAL_POSITION_STRING), board);
    int color = 2;
    int played = 0;
    for (int ply = 0; ply < 80; ++ply) {
        // Colour 2 is the reference's White, so it sets whiteToMove for the position before the
        // move.
        const rref::Position before = FromArray(board, color == 2);
        const std::vector<rref::Move> moves = rref::Generator(before).LegalMoves();
        int copy[8][8];
        memcpy(copy, board, sizeof copy);
        char str[256];
        int playnow = 0;
        HostMoveRecord r = Marked();
        const int result = engine.getmove(board, color, 0.0, str, &playnow, ply == 0 ? 1 : 0, 0, &r);
        if (moves.empty()) {
            EXPECT_EQ(result, 2);
            break;
        }
        ASSERT_GE(result, 1);
        ASSERT_LE(result, 3);
        EXPECT_EQ(playnow, 0);
        // The array after the move is the reference's position after one of its moves.
        const std::string after = rref::ToText(FromArray(board, color != 2));
        bool legal = false;
        for (const rref::Move& m : moves) legal = legal || rref::ToText(rref::Apply(before, m)) == after;
        ASSERT_TRUE(legal) << rref::ToText(before) << " -> " << after;
        // islegal accepts it with its numbers and gives the same record.
        HostMoveRecord again = Marked();
        // islegal gets the pre-move copy and the square numbers converted from getmove's array
        // coordinates.
        ASSERT_EQ(engine.islegal(copy, color, Number(r.from[0], r.from[1]), Number(r.to[0], r.to[1]), &again), 1);
        EXPECT_EQ(again.jumps, r.jumps);
        EXPECT_EQ(again.oldpiece, r.oldpiece);
        EXPECT_EQ(again.newpiece, r.newpiece);
        ++played;
        // XOR with 3 swaps colour 1 and colour 2.
        color ^= 3;
    }
    EXPECT_GT(played, 10);
}

TEST_F(TradoxPlugin, FuzzArraysColoursAndCommands) {
    std::mt19937 rng(31337);
    // Zero is weighted to four entries and the valid piece codes to two each; the rest are codes
    // the plugin must refuse.
    const int codes[] = {0, 0, 0, 0, 5, 6, 9, 10, 5, 6, 1, 2, 3, 7, 15, 16, -5, 255};
    for (int i = 0; i < 300; ++i) {
        int board[8][8];
        for (auto& col : board)
            for (int& v : col) v = (rng() % 4 == 0) ? codes[rng() % std::size(codes)] : 0;
        // Colours run from -1 to 3, so -1, 0 and 3 test refusals.
        const int color = static_cast<int>(rng() % 5) - 1;
        int playnow = 1;  // keeps each search short
        char str[256];
        HostMoveRecord r;
        // The time is 0, 0.001 or 0.002; only the range of the result is checked.
        const int result = engine.getmove(board, color, (rng() % 3) * 0.001, str, &playnow, static_cast<int>(rng() % 2), 0, &r);
        EXPECT_GE(result, 0);
        EXPECT_LE(result, 3);
        // Square numbers run from -4 to 35, past 1..32; only that the call returns is tested.
        engine.islegal(board, color, static_cast<int>(rng() % 40) - 4, static_cast<int>(rng() % 40) - 4, &r);
        std::string command;
        const int words = rng() % 5;
        static const char* vocabulary[] = {"set", "get", "hashsize", "book", "name", "about", "help", "gametype",
                                           "protocolversion", "12", "-1", "99999999999999999999", "x"};
        for (int w = 0; w < words; ++w) {
            if (w) command += ' ';
            // About one word in ten is a run of up to 599 'z's, longer than the 255-character cut.
            command += (rng() % 10 == 0) ? std::string(rng() % 600, 'z') : vocabulary[rng() % std::size(vocabulary)];
        }
        char reply[256];
        const int answer = engine.enginecommand(command.c_str(), reply);
        EXPECT_TRUE(answer == 0 || answer == 1);
    }
}

// ---- Loading and unloading -----------------------------------------------------------------

long VirtualPages() {
    long size = 0;
    // The first field of /proc/self/statm is the total program size in pages; 0 is returned if it
    // cannot be read.
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &size) != 1) size = 0;
        std::fclose(f);
    }
    return size;
}

TEST(TradoxPluginLoading, FiftyLoadUnloadCyclesWithoutGrowth) {
    long start = 0;
    for (int i = 0; i < 50; ++i) {
        // The baseline is taken at cycle 5, so growth during the first loads is not counted.
        if (i == 5) start = VirtualPages();
        Tradox engine;
        ASSERT_TRUE(engine.Load());
        engine.Initialization(nullptr, 64);
        engine.NewGame();
        if (i % 2 == 0) engine.OnExit();  // the other half rely on the unload
    }
    // Pages are converted to KiB by the page size, and the limit is 196608 KiB (192 MiB) over the
    // last 45 cycles.
    const long growth = (VirtualPages() - start) * (sysconf(_SC_PAGESIZE) / 1024);
    EXPECT_LT(growth, 3 * 64 * 1024) << growth << " KiB more after 45 cycles";
}

}  // namespace
