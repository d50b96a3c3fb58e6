#include "engine_calls.h"

#include <string.h>

#include "board.h"
#include "database.h"
#include "platform.h"
#include "search.h"
#include "trans_table.h"

namespace sov {

std::atomic<int> SoveliandaStopFlag{0};
std::atomic<int> SoveliandaAnalysing{0};
int SoveliandaRemainingMs = 0;
int SoveliandaIncrementMs = 0;
char SoveliandaMoveText[kMoveTextSize];
bool OutOfStep = false;

const char* const kEngineName = "Sovelianda 1.01";
const char* const kMoveNotFound = "Sovelianda say: move not found";

namespace {

// The longest move text the engine writes (12 captures) is 41 characters.
enum : size_t { kLongestMoveText = 64 };

// A running analysis is asked to stop and waited for before the board changes.
void StopAnalysis() {
    if (!SoveliandaAnalysing.load()) return;
    SoveliandaStopFlag.store(1);
    while (SoveliandaAnalysing.load()) plat::Sleep(10);
}

// Plays the opponent's move given as text; shows the box and goes out of
// step when no move of the position has that text.
void ApplyOpponentMove(const char* move) {
    if (OutOfStep) return;  // the board is already not the host's
    MoveList moves;
    int captures = 0;
    const int n = GenerateMoves(moves, captures);
    if (move && strnlen(move, kLongestMoveText) < kLongestMoveText) {
        char text[kLongestMoveText];
        for (int k = 0; k < n; ++k) {
            MoveToHostText(moves[k], text, sizeof text);
            if (strcmp(text, move) == 0) {
                MakeMove(moves[k]);
                SearchPly = 0;
                return;
            }
        }
    }
    char caption[kLongestMoveText];
    snprintf(caption, sizeof caption, "%s", move ? move : "");
    plat::MessageBox(kMoveNotFound, caption, plat::MB_OK);
    OutOfStep = true;
}

}  // namespace

void EngineStartup() {
    InitTables();
    ClearBoard();
    BuildPieceSets();
    HashSizeMB = kStartupHashMB;
    AllocateHashTable();
    SetStopFlag(&SoveliandaStopFlag);
}

int ThinkBudgetMs(int remainingMs, int incrementMs) {
    const long long remaining = remainingMs;
    long long budget = remaining / 20 + incrementMs;
    if (2 * budget > remaining) budget = remaining / 2;
    return static_cast<int>(budget);
}

void EI_Initialization(SearchInfoCallback callback, int memoryMB) {
    SetStopFlag(&SoveliandaStopFlag);
    SearchReport = callback;
    InitTables();
    HashSizeMB = ClampHashSize(memoryMB, kStartupHashMB);
    AllocateHashTable();
}

const char* EI_GetName() { return kEngineName; }

void EI_EGDB(Tabelink* db) { BindDatabase(db); }

void EI_NewGame() { EI_SetupBoard(INITIAL_POSITION_STRING); }

void EI_SetupBoard(const char* position) {
    StopAnalysis();
    SetupFromText(position);
    SearchPly = 0;
    OutOfStep = false;
    SoveliandaStopFlag.store(0);
}

void EI_SetTimeControl(int minutes, int incrementMs) {
    long long ms = static_cast<long long>(minutes) * 60000;
    if (ms > 0x7FFFFFFF) ms = 0x7FFFFFFF;
    if (ms < -0x7FFFFFFF) ms = -0x7FFFFFFF;
    SoveliandaRemainingMs = static_cast<int>(ms);
    SoveliandaIncrementMs = incrementMs;
}

void EI_SetTime(int ownMs, int) {
    SoveliandaRemainingMs = ownMs;
    SoveliandaStopFlag.store(0);
}

void EI_MakeMove(const char* move) {
    StopAnalysis();
    ApplyOpponentMove(move);
    SoveliandaStopFlag.store(0);
}

char* EI_Think() {
    if (OutOfStep) return nullptr;
    SetStopFlag(&SoveliandaStopFlag);
    if (!TransTable) AllocateHashTable();
    char info[1024];
    IterativeDeepening(ThinkBudgetMs(SoveliandaRemainingMs, SoveliandaIncrementMs), info, sizeof info);
    if (!BestMoveValid) return nullptr;  // no legal move: nothing is played
    MoveToHostText(BestMove, SoveliandaMoveText, sizeof SoveliandaMoveText);
    MakeMove(BestMove);
    SearchPly = 0;
    return SoveliandaMoveText;
}

char* EI_PonderHit(const char* move) {
    ApplyOpponentMove(move);
    return EI_Think();
}

void EI_Ponder() {}

void EI_Analyse() {
    if (OutOfStep) return;
    SoveliandaAnalysing.store(1);
    SetStopFlag(&SoveliandaStopFlag);
    if (!TransTable) AllocateHashTable();
    char info[1024];
    IterativeDeepening(kAnalysisLimitMs, info, sizeof info);
    SoveliandaAnalysing.store(0);
}

void EI_Stop() { SoveliandaStopFlag.store(1); }

void EI_OnExit() { FreeHashTable(); }

}  // namespace sov
