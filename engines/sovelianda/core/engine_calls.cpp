/*
 * Implements the engine-interface calls over the engine's single shared board. Every call that
 * changes the board or the table holds the search gate and the hand-over's board-change hold
 * through scoped objects, so the board is never changed under a running search. EI_Think,
 * EI_PonderHit and EI_Analyse run IterativeDeepening on that board with the stop flag the time
 * calls and set-ups clear. An opponent move is matched by generating every legal move and
 * comparing its host text. A miss sets OutOfStep, which makes later searches do nothing until
 * EI_SetupBoard clears it.
 */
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
std::atomic<int> SoveliandaRemainingMs{0};
std::atomic<int> SoveliandaIncrementMs{0};
char SoveliandaMoveText[kMoveTextSize];
bool OutOfStep = false;
engine_common::SearchGate SoveliandaGate;
engine_common::AnalysisHandOver SoveliandaHandOver;

const char* const kEngineName = "Sovelianda 1.01";
const char* const kMoveNotFound = "Sovelianda say: move not found";

namespace {

// The longest move text the engine writes (12 captures) is 41 characters.
enum : size_t { kLongestMoveText = 64 };

// Plays the opponent's move given as text; shows the box and goes out of
// step when no move of the position has that text.
void ApplyOpponentMove(const char* move) {
    // Returning here also means no second box is shown for a later unknown move.
    if (OutOfStep) return;  // the board is already not the host's
    MoveList moves;
    int captures = 0;
    const int n = GenerateMoves(moves, captures);
    // A text of 64 characters or more cannot equal any generated move. strnlen also keeps the scan
    // within 64 bytes when move has no terminator there.
    if (move && strnlen(move, kLongestMoveText) < kLongestMoveText) {
        char text[kLongestMoveText];
        for (int k = 0; k < n; ++k) {
            MoveToHostText(moves[k], text, sizeof text);
            // The first generated move whose text matches is the one played.
            if (strcmp(text, move) == 0) {
                MakeMove(moves[k]);
                // The position after the move becomes the root at ply 0 for the next search.
                SearchPly = 0;
                return;
            }
        }
    }
    char caption[kLongestMoveText];
    // The caption is cut to 63 characters, and a null move shows an empty caption.
    snprintf(caption, sizeof caption, "%s", move ? move : "");
    plat::MessageBox(kMoveNotFound, caption, plat::MB_OK);
    // The board stays as it was before the unknown move.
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

// Computes remaining/20 + increment, capped at half the clock. For example, 60000 and 1000 give
// 3000 + 1000 = 4000, while 4000 and 3000 give 3200, which is cut to 2000. With no clock left the
// result is 0 whatever the increment. The long long sum cannot overflow.
int ThinkBudgetMs(int remainingMs, int incrementMs) {
    const long long remaining = remainingMs > 0 ? remainingMs : 0;
    const long long increment = incrementMs > 0 ? incrementMs : 0;
    long long budget = remaining / 20 + increment;
    if (2 * budget > remaining) budget = remaining / 2;
    return static_cast<int>(budget);  // at most half of an int
}

void EI_Initialization(SearchInfoCallback callback, int memoryMB) {
    engine_common::SearchGate::Use use(SoveliandaGate);
    engine_common::AnalysisHandOver::BoardChange change(SoveliandaHandOver);
    // Points the search at the engine's own stop flag, the one EI_Stop sets.
    SetStopFlag(&SoveliandaStopFlag);
    SearchReport = callback;
    InitTables();
    HashSizeMB = ClampHashSize(memoryMB);
    AllocateHashTable();
}

const char* EI_GetName() { return kEngineName; }

void EI_EGDB(Tabelink* db) { BindDatabase(db); }

void EI_NewGame() { EI_SetupBoard(INITIAL_POSITION_STRING); }

void EI_SetupBoard(const char* position) {
    engine_common::SearchGate::Use use(SoveliandaGate);
    engine_common::AnalysisHandOver::BoardChange change(SoveliandaHandOver);
    SetupFromText(position);
    SearchPly = 0;
    OutOfStep = false;
    SoveliandaStopFlag.store(0);
}

void EI_SetTimeControl(int minutes, int incrementMs) {
    // Minutes are multiplied in 64 bits and clamped to the int range. For example, 40000 minutes
    // is 2400000000 ms, stored as 2147483647. A negative increment is kept as given and counts as
    // 0 in ThinkBudgetMs.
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
    engine_common::SearchGate::Use use(SoveliandaGate);
    engine_common::AnalysisHandOver::BoardChange change(SoveliandaHandOver);
    ApplyOpponentMove(move);
    SoveliandaStopFlag.store(0);
}

namespace {

char* Think() {
    // An out-of-step board no longer follows the host's game, so nothing is searched or played.
    if (OutOfStep) return nullptr;
    SetStopFlag(&SoveliandaStopFlag);
    // A search needs a table; one is made here if none exists.
    if (!TransTable) AllocateHashTable();
    char info[1024];
    IterativeDeepening(ThinkBudgetMs(SoveliandaRemainingMs, SoveliandaIncrementMs), info, sizeof info);
    if (!BestMoveValid) return nullptr;  // no legal move: nothing is played
    // The returned pointer is the shared SoveliandaMoveText buffer, which the next think
    // overwrites.
    MoveToHostText(BestMove, SoveliandaMoveText, sizeof SoveliandaMoveText);
    MakeMove(BestMove);
    SearchPly = 0;
    return SoveliandaMoveText;
}

}  // namespace

char* EI_Think() {
    engine_common::SearchGate::Use use(SoveliandaGate);
    engine_common::AnalysisHandOver::BoardChange change(SoveliandaHandOver);
    return Think();
}

char* EI_PonderHit(const char* move) {
    engine_common::SearchGate::Use use(SoveliandaGate);
    engine_common::AnalysisHandOver::BoardChange change(SoveliandaHandOver);
    // The opponent's move and the search run under one hold. After an unknown move, OutOfStep
    // makes Think return null.
    ApplyOpponentMove(move);
    return Think();
}

void EI_Ponder() {}

void EI_Analyse() {
    engine_common::SearchGate::Use use(SoveliandaGate);
    // SetHandOverStop below gives the search a second stop source, so a board-changing call can
    // end the analysis without touching SoveliandaStopFlag.
    engine_common::AnalysisHandOver::Analysis analysis(SoveliandaHandOver);
    if (OutOfStep) return;
    SoveliandaAnalysing.store(1);
    SetStopFlag(&SoveliandaStopFlag);
    SetHandOverStop(&SoveliandaHandOver.StopFlag());
    if (!TransTable) AllocateHashTable();
    char info[1024];
    // 2000000 ms is about 33 minutes, the longest an analysis runs without a stop.
    IterativeDeepening(kAnalysisLimitMs, info, sizeof info);
    // This is detached before the analysis hold ends, so a later think does not read the
    // hand-over's stop.
    SetHandOverStop(nullptr);
    SoveliandaAnalysing.store(0);
}

// EI_Stop takes no gate, so it can reach a search that holds one.
void EI_Stop() { SoveliandaStopFlag.store(1); }

void EI_OnExit() {
    engine_common::SearchGate::Use use(SoveliandaGate);
    engine_common::AnalysisHandOver::BoardChange change(SoveliandaHandOver);
    FreeHashTable();
}

}  // namespace sov
