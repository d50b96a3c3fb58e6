// The engine-interface calls and pondering.
//
// Pondering: after its own move the engine builds a predicted line on its
// board (forced moves played ahead, the opponent's likely reply found by a
// short silent search), then searches its answer to the predicted position
// while the opponent thinks. On the opponent's real move (EI_PonderHit) it
// either answers from the line or takes the line back and searches afresh.
//
// The hand-shake. The board has one owner at a time:
// - the ponder call, from the moment it claims the board (PonderBusy set
//   under the mutex) until it clears PonderBusy;
// - a search call (EI_Think, EI_Analyse, EI_PonderHit), which marks itself
//   running under the mutex, so that a ponder call that enters late finds
//   the board taken and returns at once;
// - the window thread's calls, which the host makes only while no search
//   runs except a ponder: they first close the door to a late ponder call
//   (no opponent move awaited), then end and take back a running ponder.
// A ponder call works only while the engine waits for the opponent's move
// on a board that nobody else uses; every other call that needs the board
// ends the ponder search (PonderStop, never the host's StopRequested) and
// waits for PonderBusy to clear before it touches the board.
//
// An analysis holds the analysis hand-over (EngineHandOver) for its whole
// length, and every call that changes the board (a new position, the
// opponent's move, a think or ponder hit that plays the engine's move)
// holds it while it runs: such a call ends a running analysis through the
// hand-over's own stop and waits for it, and an analysis that starts
// meanwhile waits for the call. The host's StopRequested is never written
// by a hand-over.
#include "engine_calls.h"

#include <stdint.h>
#include <string.h>

#include <mutex>

#include "hash_table.h"
#include "learning_book.h"
#include "platform.h"

namespace vorantex {

PredictedStep PredictedLine[kPredictedSteps];
int LineStart = 1;
int LineEnd = 0;
char PredictedLineText[kLineTextSize];
std::atomic<bool> LineBuilding{false};
std::atomic<bool> PonderBusy{false};
char EngineMoveText[kEngineMoveTextSize];
engine_common::SearchGate EngineGate;
engine_common::AnalysisHandOver EngineHandOver;

namespace {

// Guards LineStart, LineEnd, PredictedLineText and the three words below.
std::mutex gHandshake;
// EI_Think, EI_Analyse or EI_PonderHit runs.
bool gSearchRunning = false;
// The engine's board waits for the opponent's move (after the engine's own
// move or a set-up): the only time a ponder call may start.
bool gAwaitingOpponent = true;
// The ponder call reached its ponder search (its score may be learned from).
bool gPonderSearched = false;
// The last opponent move could not be found: the board lags behind the
// host's, and a search would play for the wrong side.
std::atomic<bool> gOpponentMoveMissing{false};

inline bool LineLive() { return LineStart <= LineEnd; }

void CopyText(char* dst, size_t size, const char* src) {
    size_t i = 0;
    for (; src[i] && i + 1 < size; ++i) dst[i] = src[i];
    dst[i] = '\0';
}

// A move played on the game board: the side flips and the game ply grows.
void Play(const MoveRecord* move) {
    MakeMove(move, 0);
    ++GamePly;
    SideToMove ^= 1;
}

// Takes back the last move played on the game board.
void TakeBack(const MoveRecord* move) {
    SideToMove ^= 1;
    UnmakeMove(move);
    --GamePly;
}

// From the board after step LineEnd's opponent move back to the position
// before step LineStart's opponent move.
void TakeBackLine() {
    int k = LineEnd;
    for (;;) {
        TakeBack(&PredictedLine[k].opponentMove);
        if (--k < LineStart) break;
        TakeBack(&PredictedLine[k].engineMove);
    }
}

// Ends the line building at step k. With ponder, the ponder search follows:
// Pondering is set before the line is published, so that a ponder hit that
// clears it afterwards is never overwritten.
void PublishLineEnd(int k, bool ponder) {
    std::lock_guard<std::mutex> lock(gHandshake);
    LineEnd = k;
    BuildPredictedLineText();
    if (ponder) {
        gPonderSearched = true;
        Pondering = true;
    }
    LineBuilding = false;
}

// The body of EI_Ponder, with the board claimed.
void BuildLineAndPonder() {
    for (int k = 0; k < kPredictedSteps; ++k) {
        PredictedStep& step = PredictedLine[k];
        step.engineText[0] = '\0';
        // The opponent's move: forced, or the silent search's choice.
        const int opponentMoves = TakeForcedMove(step.opponentText, &step.opponentMove);
        if (!step.opponentText[0]) {
            MoveRecord* m = nullptr;
            if (opponentMoves > 0) {
                Silent = true;
                ResetMoveList();
                m = SearchRoot();
                Silent = false;
            }
            if (!m) {
                // The opponent has no move: the line ends with the engine's
                // reply before, which is taken back again.
                ResetMoveList();
                --k;
                if (k >= 0) TakeBack(&PredictedLine[k].engineMove);
                PublishLineEnd(k, false);
                return;
            }
            step.opponentMove = *m;
            MoveToText(&step.opponentMove, step.opponentText);
            ResetMoveList();
            Play(&step.opponentMove);
        }
        // The engine's reply: forced, or the ponder search.
        const int engineMoves = TakeForcedMove(step.engineText, &step.engineMove);
        if (!step.engineText[0]) {
            PublishLineEnd(k, true);
            MoveRecord* m = nullptr;
            if (engineMoves > 0) {
                ResetMoveList();
                m = SearchRoot();
            }
            if (m) MoveToText(m, step.engineText);
            ResetMoveList();
            return;
        }
    }
    // Sixteen forced steps: the last reply is taken back, its position is
    // the one to answer.
    const int k = kPredictedSteps - 1;
    TakeBack(&PredictedLine[k].engineMove);
    PublishLineEnd(k, false);
}

// The search and the move of EI_Think. A stopped search changes nothing.
char* ThinkMove() {
    ResetMoveList();
    MoveRecord* m = SearchRoot();
    if (!m) {
        ResetMoveList();
        return nullptr;
    }
    const MoveRecord chosen = *m;
    ResetMoveList();
    if (StopRequested.load()) return nullptr;
    LearnFromScore(true);
    MoveToText(&chosen, EngineMoveText);
    Play(&chosen);
    return EngineMoveText;
}

// The opponent's move, then the engine's. Out of step (an earlier opponent
// move was not found), the engine's board is not the host's: nothing is
// played until the next EI_NewGame or EI_SetupBoard.
char* MoveAndThink(const char* move) {
    if (gOpponentMoveMissing.load()) return nullptr;
    if (!ApplyMoveText(move)) {
        gOpponentMoveMissing = true;
        return nullptr;
    }
    gOpponentMoveMissing = false;
    return ThinkMove();
}

// Ends a running or pending ponder line before a window-thread call changes
// the board (the caller holds the analysis hand-over, so no analysis runs).
// No ponder call may start meanwhile.
void TakeBoardFromSearches() {
    {
        std::lock_guard<std::mutex> lock(gHandshake);
        gAwaitingOpponent = false;
    }
    AbandonPonderLine(false);
}

void SetSearchRunning(bool running, bool engineMoved) {
    std::lock_guard<std::mutex> lock(gHandshake);
    gSearchRunning = running;
    if (!running) gAwaitingOpponent = engineMoved;
}

void ResetLine() {
    std::lock_guard<std::mutex> lock(gHandshake);
    LineStart = 1;
    LineEnd = 0;
    PredictedLineText[0] = '\0';
}

}  // namespace

void WaitWhileBusy(const std::atomic<bool>& flag) {
    while (flag.load()) plat::Sleep(10);
}

void BuildPredictedLineText() {
    char* out = PredictedLineText;
    out[0] = '\0';
    if (!LineLive()) return;
    const size_t room = kLineTextSize - 3;  // ") " and the terminator always fit
    size_t used = 0;
    auto add = [&](const char* text) {
        const size_t n = strlen(text);
        if (used + n + 1 > room) return false;
        memcpy(out + used, text, n);
        out[used + n] = ' ';
        used += n + 1;
        return true;
    };
    add("(");
    for (int i = LineStart; i <= LineEnd; ++i) {
        if (!add(PredictedLine[i].opponentText)) break;
        if (i < LineEnd && !add(PredictedLine[i].engineText)) break;
    }
    memcpy(out + used, ") ", 3);
}

void PredictedLineForReport(char* out, size_t size) {
    if (!size) return;
    std::lock_guard<std::mutex> lock(gHandshake);
    CopyText(out, size, PredictedLineText);
}

bool ApplyMoveText(const char* move) {
    if (move) {
        ResetMoveList();
        GenLegalMoves();
        char text[kMoveTextSize];
        for (MoveRecord* m = MoveStack; m < MoveStackFree; ++m) {
            MoveToText(m, text);
            if (strcmp(text, move) == 0) {
                const MoveRecord chosen = *m;
                ResetMoveList();
                Play(&chosen);
                return true;
            }
        }
        ResetMoveList();
    }
    plat::MessageBox("Vorantex: move not found", move ? move : "", plat::MB_OK);
    return false;
}

int TakeForcedMove(char* text, MoveRecord* record) {
    ResetMoveList();
    const int n = GenLegalMoves();
    text[0] = '\0';
    if (n >= 1) *record = MoveStack[0];
    ResetMoveList();
    if (n == 1) {
        MoveToText(record, text);
        Play(record);
    }
    return n;
}

void AbandonPonderLine(bool learn) {
    {
        std::lock_guard<std::mutex> lock(gHandshake);
        if (!PonderBusy.load() && !LineLive()) return;
    }
    PonderStop = true;
    WaitWhileBusy(PonderBusy);
    PonderStop = false;
    if (learn && gPonderSearched) LearnFromScore(false);
    if (LineLive()) TakeBackLine();
    ResetLine();
    Pondering = false;
}

void ForgetEngineInterfacePosition() {
    ResetLine();
    Pondering = false;
    gOpponentMoveMissing = false;
    std::lock_guard<std::mutex> lock(gHandshake);
    gPonderSearched = false;
    gAwaitingOpponent = true;
}

// ---- The engine interface ---------------------------------------------------------

void EI_Initialization(SearchInfoCallback callback, int memoryMB) {
    engine_common::SearchGate::Use use(EngineGate);
    engine_common::AnalysisHandOver::BoardChange change(EngineHandOver);
    InfoCallback = callback;
    InfoExCallback = nullptr;
    StopRequested = false;
    PonderStop = false;
    Pondering = false;
    Analysing = false;
    Silent = false;
    LineBuilding = false;
    PonderBusy = false;
    {
        std::lock_guard<std::mutex> lock(gHandshake);
        gSearchRunning = false;
        gAwaitingOpponent = true;
        gPonderSearched = false;
    }
    gOpponentMoveMissing = false;
    ResetLine();
    Database = nullptr;
    DbMaxPieces = 0;
    NoCapturesMarker = false;
    RootDbResult[0] = RootDbResult[1] = ResultUnknown;
    RemainingTime = 0;
    TimeIncrement = 0;
    FixedMoveTime = 0;
    memset(Killers, 0, sizeof Killers);
    InitEngineTables(memoryMB);
    LoadBook();
    SetInitialPosition();
    LoadLearnedIntoHash();
}

void EI_SetSearchInfoEx(SearchInfoExCallback callback) { InfoExCallback = callback; }

const char* EI_GetName() { return kSettings.engineName; }

void EI_EGDB(Tabelink* database) {
    Database = database;
    DbMaxPieces = 0;
    if (!database || !database->ops) return;
    if (database->ops->Load) {
        const int32_t pieces = database->ops->Load(database, kSettings.ruleSet);
        DbMaxPieces = pieces > 0 ? pieces : 0;
    }
    if (database->ops->GetBaseName) {
        const char* name = database->ops->GetBaseName(database);
        if (name && strstr(name, "nocaptures")) NoCapturesMarker = true;
    }
}

void EI_NewGame() {
    engine_common::SearchGate::Use use(EngineGate);
    engine_common::AnalysisHandOver::BoardChange change(EngineHandOver);
    TakeBoardFromSearches();
    StopRequested = false;
    ResetLine();
    SetInitialPosition();
    LoadLearnedIntoHash();
    gOpponentMoveMissing = false;
    std::lock_guard<std::mutex> lock(gHandshake);
    gAwaitingOpponent = true;
}

void EI_SetupBoard(const char* position) {
    engine_common::SearchGate::Use use(EngineGate);
    engine_common::AnalysisHandOver::BoardChange change(EngineHandOver);
    TakeBoardFromSearches();
    StopRequested = false;
    ResetLine();
    PositionFromText(position);
    LoadLearnedIntoHash();
    gOpponentMoveMissing = false;
    std::lock_guard<std::mutex> lock(gHandshake);
    gAwaitingOpponent = true;
}

void EI_SetTimeControl(int baseMinutes, int incrementMs) {
    const int64_t base = static_cast<int64_t>(baseMinutes) * 60000;
    RemainingTime = base < 0 ? 0 : base > INT32_MAX ? INT32_MAX : static_cast<int>(base);
    TimeIncrement = incrementMs > 0 ? incrementMs : 0;
    StopRequested = false;
}

void EI_SetTime(int ownMs, int /*opponentMs*/) {
    RemainingTime = ownMs > 0 ? ownMs : 0;
    StopRequested = false;
}

void EI_MakeMove(const char* move) {
    engine_common::SearchGate::Use use(EngineGate);
    engine_common::AnalysisHandOver::BoardChange change(EngineHandOver);
    TakeBoardFromSearches();
    StopRequested = false;
    // Out of step, the engine's board is not the host's: it stays so, whatever
    // later moves it finds, until the next EI_NewGame or EI_SetupBoard.
    if (!ApplyMoveText(move)) gOpponentMoveMissing = true;
}

char* EI_Think() {
    engine_common::SearchGate::Use use(EngineGate);
    engine_common::AnalysisHandOver::BoardChange change(EngineHandOver);
    SetSearchRunning(true, false);
    AbandonPonderLine(false);
    char* result = gOpponentMoveMissing.load() ? nullptr : ThinkMove();
    SetSearchRunning(false, result != nullptr);
    return result;
}

void EI_Analyse() {
    engine_common::SearchGate::Use use(EngineGate);
    engine_common::AnalysisHandOver::Analysis analysis(EngineHandOver);
    SetSearchRunning(true, false);
    AbandonPonderLine(false);
    // Out of step, the board is not the host's: nothing to analyse.
    if (!gOpponentMoveMissing.load()) {
        Analysing = true;
        ResetMoveList();
        SearchRoot();
        ResetMoveList();
        Analysing = false;
    }
    std::lock_guard<std::mutex> lock(gHandshake);
    gSearchRunning = false;
}

void EI_Stop() { StopRequested = true; }

void EI_Ponder() {
    engine_common::SearchGate::Use use(EngineGate);
    {
        std::lock_guard<std::mutex> lock(gHandshake);
        if (PonderBusy.load() || gSearchRunning || !gAwaitingOpponent || LineLive() || StopRequested.load()) return;
        PonderBusy = true;
        LineBuilding = true;
        Pondering = false;
        gPonderSearched = false;
        LineStart = 0;
        LineEnd = -1;
        PredictedLineText[0] = '\0';
    }
    BuildLineAndPonder();
    Pondering = false;
    std::lock_guard<std::mutex> lock(gHandshake);
    LineBuilding = false;
    PonderBusy = false;
}

char* EI_PonderHit(const char* move) {
    engine_common::SearchGate::Use use(EngineGate);
    engine_common::AnalysisHandOver::BoardChange change(EngineHandOver);
    bool ponderStarted;
    {
        std::lock_guard<std::mutex> lock(gHandshake);
        ponderStarted = PonderBusy.load() || LineLive();
        gSearchRunning = true;
    }
    char* result = nullptr;
    if (!ponderStarted) {
        // No ponder for this move: the opponent's move, then a search.
        result = MoveAndThink(move);
    } else {
        WaitWhileBusy(LineBuilding);
        bool hit;
        {
            std::lock_guard<std::mutex> lock(gHandshake);
            hit = move && LineLive() && strcmp(move, PredictedLine[LineStart].opponentText) == 0;
            if (hit) {
                ++LineStart;
                BuildPredictedLineText();
            }
        }
        if (hit && LineLive()) {
            // The engine's reply to the predicted move was forced and is on
            // the board already.
            CopyText(EngineMoveText, sizeof EngineMoveText, PredictedLine[LineStart - 1].engineText);
            result = EngineMoveText;
        } else if (hit) {
            // The pondered position: the ponder search goes on under the
            // time limits, counted from its start, and its move is played.
            Pondering = false;
            WaitWhileBusy(PonderBusy);
            const PredictedStep& step = PredictedLine[LineEnd];
            if (!StopRequested.load() && step.engineText[0]) {
                LearnFromScore(true);
                CopyText(EngineMoveText, sizeof EngineMoveText, step.engineText);
                if (ApplyMoveText(EngineMoveText)) result = EngineMoveText;
            }
        } else {
            // A mispredicted move: the line goes back, then a fresh search.
            AbandonPonderLine(true);
            result = MoveAndThink(move);
        }
    }
    SetSearchRunning(false, result != nullptr);
    return result;
}

void EI_OnExit() {
    engine_common::SearchGate::Use use(EngineGate);
    engine_common::AnalysisHandOver::BoardChange change(EngineHandOver);
    // The host has stopped and waited for its workers; a ponder call still
    // running would use the table freed below.
    if (PonderBusy.load()) {
        StopRequested = true;
        WaitWhileBusy(PonderBusy);
    }
    SaveLearning();
    FreeHashTable();
    CloseBook();
}

}  // namespace vorantex
