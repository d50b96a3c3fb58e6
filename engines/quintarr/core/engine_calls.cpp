#include "engine_calls.h"

#include <string.h>

#include <atomic>
#include <mutex>

#include "bitboard.h"
#include "move_text.h"
#include "platform.h"
#include "search.h"

namespace quintarr {
namespace engine {

namespace {

const char kName[] = "Quintarr 1.0";
const char kInitialPosition[] = "bbbbbbbbbbbb........wwwwwwwwwwwww";

// Everything below is one per loaded library. Apart from the stop request,
// which EI_Stop writes from the window thread while a search runs, the host
// never calls into the engine while a search runs.
struct State {
    Position game{};
    bool setUp = false;
    int sideToMove = 0;
    int pendingSide = 0;
    int engineSide = 0;
    bool outOfStep = false;
    // The clocks: a search reads them as it starts, and another host may set
    // them while one runs.
    std::atomic<int> remainingMs{300000};
    std::atomic<int> incrementMs{0};
    int baseMs = 0;
    int hashMb = 1;
    SearchInfoCallback callback = nullptr;
    char moveBuffer[kMoveTextSize] = {};
    MoveList matchList;
    TransTable table;  // freed in EI_OnExit and when the library unloads
};

State g;
// Set by EI_Stop; cleared only by the window-thread calls that come before a
// search (set-up, opponent move, times), never by a search itself.
std::atomic<bool> gStopRequest{false};
// Held by an analysis for its whole length.
std::mutex gAnalysisLock;

Search& TheSearch() {
    static Search search(g.table, gStopRequest);
    return search;
}

void ClearStop() { gStopRequest.store(false); }

void SetupPosition(const char* text) {
    Position p;
    int side;
    if (!ParsePositionString(text, &p, &side)) return;
    g.game = p;
    g.sideToMove = side;
    g.pendingSide = side;
    g.setUp = true;
    g.outOfStep = false;
    if (!g.table.Present()) g.table.Allocate(g.hashMb);
}

// The opponent's move on the game position (no stop-flag change: EI_PonderHit
// runs this on its worker).
void PlayOpponentMove(const char* text) {
    if (!g.setUp || g.outOfStep) return;
    if (g.pendingSide) {
        g.engineSide = g.pendingSide ^ 3;
        g.pendingSide = 0;
    }
    MoveTextKey key;
    int found = -1;
    if (ReadMoveText(text, &key)) {
        GenerateLegalMoves(g.game, g.sideToMove, g.matchList);
        found = FindMove(g.matchList, key);
    }
    if (found < 0) {
        char caption[kMaxMoveTextLength + 1] = "";
        if (text) {
            strncpy(caption, text, kMaxMoveTextLength);
            caption[kMaxMoveTextLength] = 0;
        }
        plat::MessageBox("Quintarr : move not found", caption, plat::MB_OK);
        g.outOfStep = true;
        return;
    }
    g.game = g.matchList[found].pos;
    g.sideToMove ^= 3;
}

char* ThinkNow() {
    if (!g.setUp || g.outOfStep) return nullptr;
    if (g.pendingSide) {
        g.engineSide = g.pendingSide;
        g.pendingSide = 0;
    }
    Search& search = TheSearch();
    search.SetCallback(g.callback);
    search.SetMaxDepth(kMaxDepth);
    SearchRequest request;
    request.position = g.game;
    request.side = g.sideToMove;
    request.remainingMs = g.remainingMs;
    request.incrementMs = g.incrementMs;
    const SearchResult result = search.Run(request);
    if (!result.found) return nullptr;
    if (MoveToText(result.move, g.moveBuffer, sizeof g.moveBuffer) < 0) return nullptr;
    g.game = result.move.pos;
    g.sideToMove ^= 3;
    return g.moveBuffer;
}

}  // namespace

void Initialization(SearchInfoCallback callback, int hashMb) {
    g.callback = callback;
    g.hashMb = hashMb > 1 ? (hashMb > 511 ? 511 : hashMb) : 1;
    InitTables();
}

const char* GetName() { return kName; }

void NewGame() {
    ClearStop();
    SetupPosition(kInitialPosition);
}

void SetupBoard(const char* position) {
    ClearStop();
    SetupPosition(position);
}

void SetTimeControl(int minutes, int incrementMs) {
    ClearStop();
    g.baseMs = minutes > 0 && minutes < 35000 ? minutes * 60000 : 0;
    g.incrementMs = incrementMs > 0 ? incrementMs : 0;
}

void SetTime(int ownMs, int /*opponentMs*/) {
    ClearStop();
    g.remainingMs = ownMs;
}

void MakeMove(const char* move) {
    ClearStop();
    PlayOpponentMove(move);
}

char* Think() { return ThinkNow(); }

void Ponder() {}

char* PonderHit(const char* move) {
    PlayOpponentMove(move);
    return ThinkNow();
}

void Analyse() {
    std::lock_guard<std::mutex> lock(gAnalysisLock);
    if (!g.setUp || g.outOfStep) return;
    Search& search = TheSearch();
    search.SetCallback(g.callback);
    search.SetMaxDepth(kMaxDepth);
    SearchRequest request;
    request.position = g.game;
    request.side = g.sideToMove;
    request.analysing = true;
    search.Run(request);
}

void Stop() { gStopRequest.store(true); }

void OnExit() { g.table.Free(); }

View GetView() {
    View v{};
    v.setUp = g.setUp;
    v.outOfStep = g.outOfStep;
    v.sideToMove = g.sideToMove;
    v.engineSide = g.engineSide;
    v.pendingSide = g.pendingSide;
    v.tablePresent = g.table.Present();
    v.tableEntries = g.table.Count();
    if (g.setUp)
        WritePositionString(g.game, g.sideToMove, v.position);
    else
        v.position[0] = 0;
    return v;
}

}  // namespace engine
}  // namespace quintarr
