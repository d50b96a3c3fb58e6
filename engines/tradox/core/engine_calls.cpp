// The engine interface and the board-array interface of the Tradox engine.
#include "engine_calls.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>

#include "board.h"
#include "board_array_check.h"
#include "board_array_support.h"
#include "database.h"
#include "perft.h"
#include "platform.h"
#include "search.h"
#include "search_gate.h"
#include "table.h"

namespace tradox {

namespace {

const char kEngineName[] = "Tradox 1.4 Ostrel";

Board gBoard;
int gSide = kWhite;
bool gHavePosition = false;
// Set when the opponent's move is not found; it blocks ApplyMoveText, Think and EI_Analyse until
// SetupPosition clears it.
bool gOutOfStep = false;
// The clocks EI_SetTimeControl and EI_SetTime give: a search reads them as it
// starts, and another host may set them while one runs.
std::atomic<long long> gRemainingMs{0};
std::atomic<long long> gIncrementMs{0};
std::atomic<int> gStopFlag{0};
// Held by an analysis for its whole length and by every call that changes
// the board (set-up, the opponent's move, a think that plays the engine's
// move): such a call stops a running analysis with a stop of its own and
// waits for it, so the host's stop flag stays the host's.
engine_common::AnalysisHandOver gHandOver;
// Keeps getmove and islegal away while an engine-interface call uses the
// engine's board, table and record.
engine_common::SearchGate gGate;
char gMoveText[kMoveTextSize];

// Runs on every set-up, on every analysis, and in getmove when info bit 1 is set or no table
// exists yet.
void NewTable() {
    AllocateHashTable(gHashSizeMB);
    gSearchStamp = 0;
    InitZobristKeys();
}

bool SetupPosition(const char* text) {
    // The flags are cleared first, so a refused text leaves the engine with no position rather
    // than the old one.
    gHavePosition = false;
    gOutOfStep = false;
    if (!text) return false;
    size_t len = 0;
    while (len < 33 && text[len]) ++len;
    // At least 32 square characters and a side character are needed; anything past the 33rd is
    // ignored.
    if (len < 33) return false;
    Board b;
    ClearBoard(b);
    int white = 0, black = 0;
    for (int i = 0; i < 32; ++i) {
        int code = kOffBoard;  // an unknown character leaves the square unusable
        switch (text[i]) {
            case 'w': code = kWhiteMan; ++white; break;
            case 'W': code = kWhiteKing; ++white; break;
            case 'b': code = kBlackMan; ++black; break;
            case 'B': code = kBlackKing; ++black; break;
            case '.': code = kEmpty; break;
            default: break;
        }
        b.cell[CellOfStringIndex(i)] = code;
    }
    // The piece limit is checked before gBoard is written, so a refused text leaves the board
    // array as it was.
    if (white > kMaxPiecesPerSide || black > kMaxPiecesPerSide) return false;
    gBoard = b;
    // Any character other than 'w' at index 32 means Black to move.
    gSide = text[32] == 'w' ? kWhite : kBlack;
    NewTable();
    gHavePosition = true;
    return true;
}

// Reads a move text: the origin, the landing square and the captured
// squares; false for a text of another form.
struct ParsedMove {
    int from = -1, to = -1;
    int captured[kMaxCaptures];
    int captures = 0;
};

bool ParseMoveText(const char* text, ParsedMove& out) {
    if (!text) return false;
    size_t len = 0;
    while (len < 64 && text[len]) ++len;
    // A four-character text yields no captured squares, so through Matches it can only equal a
    // move without captures.
    if (len == 4) {
        out.from = CellOfSquareName(text);
        out.to = CellOfSquareName(text + 2);
        return out.from >= 0 && out.to >= 0;
    }
    // "xx:cc:...:yy": 2 + 3k characters, k >= 2.
    if (len < 8 || (len - 2) % 3 != 0) return false;
    const size_t parts = (len - 2) / 3 + 1;
    if (parts - 2 > static_cast<size_t>(kMaxCaptures)) return false;
    for (size_t p = 0; p < parts; ++p) {
        // The separators sit at indexes 2, 5, 8, …, that is, just before each further square name.
        if (p > 0 && text[3 * p - 1] != ':') return false;
        const int cell = CellOfSquareName(text + 3 * p);
        if (cell < 0) return false;
        if (p == 0) out.from = cell;
        else if (p == parts - 1) out.to = cell;
        else out.captured[out.captures++] = cell;
    }
    return true;
}

// The captured cells are compared as sorted copies, so their order in the text does not matter;
// piece codes are not compared.
bool Matches(const PackedMove& m, const ParsedMove& p) {
    if (m.From() != p.from || m.To() != p.to || m.Captures() != p.captures) return false;
    int a[kMaxCaptures], b[kMaxCaptures];
    for (int i = 0; i < p.captures; ++i) {
        a[i] = m.CapturedCell(i);
        b[i] = p.captured[i];
    }
    std::sort(a, a + p.captures);
    std::sort(b, b + p.captures);
    return std::equal(a, a + p.captures, b);
}

// The opponent's move; the caller holds the analysis hand-over. Only the
// window-thread call (EI_MakeMove) clears the stop request; EI_PonderHit
// runs on a worker, and a stop sent before it started must end its search.
void ApplyMoveText(const char* text, bool clearStop) {
    if (clearStop) gStopFlag = 0;
    if (!gHavePosition || gOutOfStep) return;
    // The process-wide piece lists are rebuilt from gBoard before moves are generated, as islegal
    // does for its own board.
    BuildPieceLists(gBoard);
    MoveList moves;
    GenerateMoves(gBoard, moves, gSide);
    const PackedMove* found = nullptr;
    // The text as the engine writes it first, then the same move with its
    // captured squares in another order.
    char own[kMoveTextSize];
    for (const PackedMove& m : moves) {
        MoveToHostText(own, sizeof own, m);
        // This first pass matches only the exact text the engine itself would write.
        if (text && strncmp(own, text, sizeof own) == 0) {
            found = &m;
            break;
        }
    }
    ParsedMove parsed;
    // The second pass, tolerant of capture order, runs only for texts of the plain or
    // colon-separated form.
    if (!found && ParseMoveText(text, parsed))
        for (const PackedMove& m : moves)
            if (Matches(m, parsed)) {
                found = &m;
                break;
            }
    if (!found) {
        char caption[64];
        // The caption shows at most 60 characters of the text and fits the 64-byte buffer.
        snprintf(caption, sizeof caption, "%.60s", text ? text : "(null)");
        plat::MessageBox("Tradox: move not found", caption, plat::MB_OK);
        gOutOfStep = true;
        return;
    }
    // A move made outside a search is made at ply 0, and the ply is left at 0 afterwards.
    gSearchPly = 0;
    MakeMove(gBoard, *found, gSide);
    gSearchPly = 0;
    // XOR with 3 swaps side 1 and side 2.
    gSide ^= 3;
}

// The caller holds the analysis hand-over.
char* Think() {
    if (!gHavePosition || gOutOfStep) return nullptr;
    char info[kInfoTextSize];
    const int side = gSide;
    StopSource stop;
    stop.atomicFlag = &gStopFlag;
    // Only the host's flag can stop this search; unlike an analysis, it is given no hand-over
    // flag.
    IterativeDeepening(gBoard, side, static_cast<double>(ThinkBudgetMs()), info, sizeof info, stop);
    // With no move the side is left unchanged and the caller gets null.
    if (gRootMoves.empty()) return nullptr;
    MoveToHostText(gMoveText, sizeof gMoveText, gRootBestMove);
    // No MakeMove is done here: as EI_Analyse's unmake after the same call shows, the search
    // leaves the best move made on gBoard, so only the side is flipped.
    gSide = side ^ 3;
    return gMoveText;
}

// The array square (x, y) of each playable cell.
void ArrayToBoard(int board[8][8], Board& b) {
    // ClearBoard marks every cell off-board first; the loop then fills only the playable cells in
    // the range 5 to 40.
    ClearBoard(b);
    for (int c = 5; c <= 40; ++c) {
        if (!IsPlayable(c)) continue;
        int x, y;
        SquareToXY(c, x, y);
        b.cell[c] = board[x][y];
    }
}

bool ValidArray(int board[8][8], int color) { return BoardArrayIsValid(board, color, kMaxPiecesPerSide); }

}  // namespace

void EI_Initialization(SearchInfoCallback callback, int memoryLimitMb) {
    engine_common::SearchGate::Use use(gGate);
    gReportCallback = callback;
    // A memory limit outside 1 to kMaxHashMB is clamped into that range.
    gHashSizeMB = std::clamp(memoryLimitMb, 1, static_cast<int>(kMaxHashMB));
}

const char* EI_GetName() { return kEngineName; }

void EI_EGDB(Tabelink* db) { BindDatabase(db); }

void EI_NewGame() { EI_SetupBoard(INITIAL_POSITION_STRING); }

void EI_SetupBoard(const char* position) {
    engine_common::SearchGate::Use use(gGate);
    engine_common::AnalysisHandOver::BoardChange change(gHandOver);
    // The stop flag is cleared only after the hand-over has stopped and waited for any running
    // analysis.
    gStopFlag = 0;
    SetupPosition(position);
}

void EI_SetTimeControl(int minutes, int incrementMs) {
    // The product is formed in long long, so large minute counts do not overflow int; for example,
    // 5 minutes gives 300000 ms.
    gRemainingMs = static_cast<long long>(minutes) * 60000;
    gIncrementMs = incrementMs;
    gStopFlag = 0;
}

// The opponent's clock is ignored, and the increment from EI_SetTimeControl is kept.
void EI_SetTime(int ownMs, int) {
    gRemainingMs = ownMs;
    gStopFlag = 0;
}

void EI_MakeMove(const char* move) {
    engine_common::SearchGate::Use use(gGate);
    engine_common::AnalysisHandOver::BoardChange change(gHandOver);
    ApplyMoveText(move, true);
}

char* EI_Think() {
    engine_common::SearchGate::Use use(gGate);
    engine_common::AnalysisHandOver::BoardChange change(gHandOver);
    return Think();
}

void EI_Ponder() {}

char* EI_PonderHit(const char* move) {
    engine_common::SearchGate::Use use(gGate);
    engine_common::AnalysisHandOver::BoardChange change(gHandOver);
    // The stop request is not cleared here, so a stop sent before this worker call started also
    // ends its search.
    ApplyMoveText(move, false);
    return Think();
}

void EI_Analyse() {
    engine_common::SearchGate::Use use(gGate);
    engine_common::AnalysisHandOver::Analysis analysis(gHandOver);
    if (gHavePosition && !gOutOfStep) {
        NewTable();
        char info[kInfoTextSize];
        const int side = gSide;
        StopSource stop;
        stop.atomicFlag = &gStopFlag;
        stop.handOverFlag = &gHandOver.StopFlag();
        // A budget of 2e9 ms makes the analysis run until the host's flag or the hand-over flag
        // stops it.
        IterativeDeepening(gBoard, side, 2e9, info, sizeof info, stop);
        if (!gRootMoves.empty()) {
            // The root best move that the search left made is taken back with the ply at 1, then
            // the ply returns to 0, so the analysis leaves gBoard as it found it.
            gSearchPly = 1;
            UnmakeMove(gBoard, gRootBestMove, side);
            gSearchPly = 0;
        }
    }
}

void EI_Stop() { gStopFlag = 1; }

void EI_OnExit() {
    engine_common::SearchGate::Use use(gGate);
    engine_common::AnalysisHandOver::BoardChange change(gHandOver);
    FreeHashTable();
}

long long ThinkBudgetMs() {
    // A negative clock or increment (from a host other than the suite's)
    // counts as 0.
    const long long remaining = std::max(0LL, gRemainingMs.load()), increment = std::max(0LL, gIncrementMs.load());
    // For example, 300000 ms remaining with no increment gives 15000 ms; 10000 ms remaining with
    // an 8000 ms increment gives 8500, which exceeds half the clock and so becomes 5000.
    long long budget = remaining / 20 + increment;
    if (remaining < 2 * budget) budget = remaining / 2;
    return budget;
}

void CurrentPosition(char out[34]) {
    for (int i = 0; i < 32; ++i) {
        switch (gBoard.cell[CellOfStringIndex(i)]) {
            case kWhiteMan: out[i] = 'w'; break;
            case kWhiteKing: out[i] = 'W'; break;
            case kBlackMan: out[i] = 'b'; break;
            case kBlackKing: out[i] = 'B'; break;
            case kEmpty: out[i] = '.'; break;
            // '?' marks an unusable square left by an unknown character at set-up.
            default: out[i] = '?'; break;
        }
    }
    out[32] = gSide == kWhite ? 'w' : 'b';
    out[33] = 0;
}

bool OutOfStep() { return gOutOfStep; }

void ReleaseEngine() { FreeHashTable(); }

int islegal(int board[8][8], int color, int from, int to, HostMoveRecord* move) {
    if (!ValidArray(board, color)) return 0;
    // The gate is tried only after validation, so a refused array never waits on or disturbs an
    // engine-interface call.
    engine_common::SearchGate::BoardArrayCall call(gGate);
    if (!call.Admitted()) return 0;
    Board b;
    ArrayToBoard(board, b);
    BuildPieceLists(b);
    MoveList moves;
    GenerateMoves(b, moves, color);
    for (const PackedMove& m : moves) {
        char text[32];
        MoveToNumericText(text, sizeof text, m);
        int f = 0, t = 0;
        // Only the first two numbers of each move's numeric text are compared with from and to;
        // the first move that matches is reported.
        if (sscanf(text, "%i%*c%i", &f, &t) != 2) continue;
        if (f == from && t == to) {
            FillHostMoveRecord(m);
            if (move) *move = gMoveRecord;
            return 1;
        }
    }
    return 0;
}

int getmove(int board[8][8], int color, double maxtime, char* str, int* playnow, int info, int, HostMoveRecord* move) {
    if (!ValidArray(board, color) || isnan(maxtime)) return 0;
    engine_common::SearchGate::BoardArrayCall call(gGate);
    if (!call.Admitted()) return 0;
    const double seconds = std::clamp(maxtime, 0.0, 86400.0);
    // For example, maxtime 1.5 gives a budget of 1500 ms; the clamp caps it at 86400000.
    const double budget = floor(seconds * 1000.0);
    if ((info & 1) || !HasHashTable()) NewTable();
    Board b;
    ArrayToBoard(board, b);
    StopSource stop;
    stop.plainFlag = playnow;
    // With a null report buffer the search is given size 0.
    const int score = IterativeDeepening(b, color, budget, str, str ? kBoardArrayTextSize : 0, stop);
    // Having no move counts as a loss (2), and the array and the record are left untouched.
    if (gRootMoves.empty()) return 2;
    // The array receives b as the search left it, with the engine's move made.
    for (int c = 5; c <= 40; ++c) {
        if (!IsPlayable(c)) continue;
        int x, y;
        SquareToXY(c, x, y);
        board[x][y] = b.cell[c];
    }
    if (move) *move = gMoveRecord;
    // A score of 9744 or more returns 1 (win), -9744 or less returns 2 (loss), and anything else
    // returns 3.
    if (score >= 9744) return 1;
    if (score <= -9744) return 2;
    return 3;
}

int enginecommand(const char* command, char* reply) {
    if (!command || !reply) return 0;
    const engine_common::CommandWords words(command);
    const char* w1 = words.first;
    const char* w2 = words.second;
    const char* w3 = words.third;
    auto answer = [reply](const char* text, int result) {
        // Every reply is cut to kBoardArrayTextSize bytes, including the terminating NUL.
        snprintf(reply, kBoardArrayTextSize, "%s", text);
        return result;
    };
    if (strcmp(w1, "name") == 0) return answer("Tradox engine v1.4", 1);
    if (strcmp(w1, "about") == 0)
        return answer(
            "Tradox engine v1.4\nThe Tradox authors\nEngine which plays Russian checkers\n2007\n"
            "Contact: the suite's maintainers",
            1);
    if (strcmp(w1, "help") == 0) return answer("missing.htm", 0);
    if (strcmp(w1, "set") == 0) {
        if (strcmp(w2, "hashsize") == 0) {
            const int mb = engine_common::HashSizeFromCommand(w3, kBoardArrayMaxHashMB);
            // A size that HashSizeFromCommand rejects (0) returns 0, and reply is not written.
            if (mb == 0) return 0;
            gHashSizeMB = mb;
            return 1;
        }
        if (strcmp(w2, "book") == 0) return 0;
    }
    if (strcmp(w1, "get") == 0) {
        if (strcmp(w2, "hashsize") == 0 || strcmp(w2, "book") == 0) return 0;
        if (strcmp(w2, "protocolversion") == 0) return answer("2", 1);
        if (strcmp(w2, "gametype") == 0) return answer("25", 1);
    }
    // Unknown commands, and the refused get and set words, fall through to "?" and 0.
    return answer("?", 0);
}

}  // namespace tradox
