// The engine-interface calls and the console diagnostics.
#include "engine.h"

#include <stdio.h>
#include <string.h>

#include <atomic>

#include "board.h"
#include "evaluate.h"
#include "platform.h"
#include "search.h"
#include "search_gate.h"
#include "tables.h"

namespace zetpel {

namespace {

// The clocks EI_SetTimeControl and EI_SetTime give: a search reads them as it
// starts, and another host may set them while one runs.
std::atomic<int> remainingTime{0};
std::atomic<int> incrementTime{0};
// Holds the text of the engine's last move. Think and PonderHit return a pointer into it, so it
// stays valid only until the next search overwrites it.
char moveText[kMoveTextSize];
// Set by OpponentMove when the host's move does not match any generated root move, and cleared
// only by NewGame and SetupBoard. While it is set, OpponentMove leaves the board alone, and
// ThinkOnBoard and Analyse return without searching.
std::atomic<bool> outOfStep{false};

// Prints the record at index 0 of the move stack, which is the record PlayRecord0 plays after the
// search.
void PrintMove() {
    char text[kMoveTextSize];
    MoveToText(&moveStack[0], text);
    printf("move %s\n", text);
    fflush(stdout);
}

// Root search of the side to move over the root moves already generated.
void SearchRoot(int budgetMs) {
    if (sideToMove == kWhite)
        SearchRootWhite(budgetMs);
    else
        SearchRootBlack(budgetMs);
}

void PlayRecord0() {
    if (sideToMove == kWhite)
        PlayRootMove<kWhite>(0);
    else
        PlayRootMove<kBlack>(0);
    // The side to move is flipped here after the root move is played, so the next opponent move
    // and the next search start from the other colour.
    sideToMove = 1 - sideToMove;
}

// The opponent's move; the caller holds the analysis hand-over. clearStop
// is false when the call comes from a worker (EI_PonderHit), whose stop
// request must not be lost.
void OpponentMove(const char* move, bool clearStop) {
    if (clearStop) stopFlag.store(false);
    PrintBoard();
    // Once out of step, an incoming move is ignored and the board is left as it was. It is printed
    // twice unchanged.
    if (!outOfStep.load()) {
        char text[kMoveTextSize];
        text[0] = '\0';
        if (move) {
            // The copy is bounded and always terminated, and a null move gives an empty text. This
            // text is what the failure message shows.
            strncpy(text, move, sizeof text - 1);
            text[sizeof text - 1] = '\0';
        }
        GenerateRootMoves();
        // A move string as long as the buffer or longer is rejected rather than matched on a
        // cut-off prefix. The side to move changes only when FindMove reports a match.
        if (move && strnlen(move, sizeof text) < sizeof text && FindMove(text)) {
            sideToMove = 1 - sideToMove;
        } else {
            // On failure, each generated root move is shown in its own message box, one after
            // another.
            outOfStep.store(true);
            plat::MessageBox("Zetpel: move not found", text, plat::MB_OK);
            char listed[kMoveTextSize];
            for (int i = 0; i < RootMoveCount(); ++i) {
                MoveToText(&moveStack[i], listed);
                plat::MessageBox(listed, "Move list", plat::MB_OK);
            }
        }
    }
    PrintBoard();
}

}  // namespace

void ResetEngine() {
    ResetBoard();
    LoadTables();
    FillEvaluatorTables();
}

void PrintBoard() {
    printf("\n");
    for (int rank = 8; rank >= 1; --rank) {
        printf("\t\t");
        for (int file = 1; file <= 8; ++file) {
            // Cells come from a ten-wide board with border rows. For example, rank 8 file 2 gives
            // 10*2+2 = 22, which is B8 in evaluate.cpp, and rank 1 file 7 gives 97, which is G1.
            const int cell = 10 * (10 - rank) + file;
            char ch = ' ';
            // Only squares where rank plus file is even hold pieces (a1 gives 1+1 = 2). The other
            // squares print as blanks.
            if ((rank + file) % 2 == 0) {
                const Cell& c = board[cell];
                if (c.content == kWhite)
                    ch = pieces[kWhite][c.index].king ? 'W' : 'w';
                else if (c.content == kBlack)
                    ch = pieces[kBlack][c.index].king ? 'B' : 'b';
                else
                    ch = '.';
            }
            printf("%c ", ch);
        }
        printf("\n");
    }
    printf("\n");
    for (int colour : {kWhite, kBlack}) {
        // Checks that each piece-list entry, from 1 below entryCount and capped at kListSize,
        // points to a board cell that points back to it with the same colour and index. Any
        // mismatch prints its entry number, its cell and the index found there, or -1 when the
        // cell is out of range.
        for (int e = 1; e < entryCount[colour] && e < kListSize; ++e) {
            const int cell = pieces[colour][e].cell;
            const bool inside = cell >= 0 && cell < 120;
            if (!inside || board[cell].content != colour || board[cell].index != e)
                printf("%s%d\t%d\t%d\n", colour == kWhite ? "Error white" : "Error black", e, cell,
                       inside ? board[cell].index : -1);
        }
    }
    fflush(stdout);
}

int ThinkBudgetMs(int remainingMs, int incrementMs) {
    // Negative inputs count as 0, and 64-bit arithmetic keeps the sum from overflowing. For
    // example, 300000 ms left and a 2000 ms increment give 15000 + 1000 = 16000 ms.
    const int64_t rem = remainingMs > 0 ? remainingMs : 0, inc = incrementMs > 0 ? incrementMs : 0;
    const int64_t b = rem / 20 + inc / 2;
    // The result is capped at 2000000000, so it always fits in an int.
    return b > 2000000000 ? 2000000000 : static_cast<int>(b);
}

bool OutOfStep() { return outOfStep.load(); }

namespace {

// The search and the engine's move; the caller holds the analysis hand-over.
char* ThinkOnBoard() {
    // A null result means no move: the engine is out of step, or the side to move has no legal
    // move.
    if (outOfStep.load()) return nullptr;
    const int budgetMs = ThinkBudgetMs(remainingTime, incrementTime);
    maximumDepth = 64;
    if (GenerateRootMoves() == 0) return nullptr;
    SearchRoot(budgetMs);
    PrintMove();
    // The move text is copied into moveText before PlayRecord0 plays the move, and moveText is
    // what the caller receives.
    MoveToText(&moveStack[0], moveText);
    PlayRecord0();
    return moveText;
}

}  // namespace

// The memory size argument is ignored. The BoardChange guard holds the analysis hand-over until
// the function returns.
void Initialization(SearchInfoCallback callback, int) {
    engine_common::AnalysisHandOver::BoardChange change(analysisHandOver);
    searchCallback = callback;
    ResetEngine();
}

const char* GetName() { return "Zetpel"; }

void NewGame() {
    engine_common::AnalysisHandOver::BoardChange change(analysisHandOver);
    stopFlag.store(false);
    outOfStep.store(false);
    ResetEngine();
}

void SetupBoard(const char* position) {
    engine_common::AnalysisHandOver::BoardChange change(analysisHandOver);
    stopFlag.store(false);
    outOfStep.store(false);
    ResetEngine();
    char text[kPositionStringSize];
    size_t n = 0;
    // A null position gives an empty string, and longer text is cut at the buffer size minus one.
    if (position)
        while (n < sizeof text - 1 && position[n]) {
            text[n] = position[n];
            ++n;
        }
    text[n] = '\0';
    // SetupPosition returns how many pieces it could not place. Any such count is reported on the
    // console.
    const int leftOff = SetupPosition(text);
    if (leftOff > 0) {
        printf("Setup: more than 12 pieces of one colour, %d left off\n", leftOff);
        fflush(stdout);
    }
}

void SetTimeControl(int baseMinutes, int incrementMs) {
    // The product is formed in 64 bits. For example, 40000 minutes gives 2400000000, which is
    // clamped to 2000000000, and a negative base gives 0.
    const int64_t t = static_cast<int64_t>(baseMinutes) * 60000;
    remainingTime = t > 2000000000 ? 2000000000 : t < 0 ? 0 : static_cast<int>(t);
    incrementTime = incrementMs < 0 ? 0 : incrementMs;
}

// The opponent's time is ignored, and ownMs is stored as given. ThinkBudgetMs later treats a
// negative value as 0.
void SetTime(int ownMs, int) {
    stopFlag.store(false);
    remainingTime = ownMs;
}

void MakeMove(const char* move) {
    engine_common::AnalysisHandOver::BoardChange change(analysisHandOver);
    OpponentMove(move, true);
}

char* Think() {
    engine_common::AnalysisHandOver::BoardChange change(analysisHandOver);
    return ThinkOnBoard();
}

char* PonderHit(const char* move) {
    engine_common::AnalysisHandOver::BoardChange change(analysisHandOver);
    // Passing false keeps any Stop already requested by another thread, and then the engine
    // searches straight away.
    OpponentMove(move, false);
    return ThinkOnBoard();
}

void Ponder() {}

void Analyse() {
    // Analyse takes the Analysis side of the hand-over, not BoardChange. It prints the best move
    // but never plays it.
    engine_common::AnalysisHandOver::Analysis analysis(analysisHandOver);
    if (outOfStep.load()) return;
    maximumDepth = 64;
    // analysingFlag is true only while this search runs.
    analysingFlag.store(true);
    if (GenerateRootMoves() > 0) {
        SearchRoot(ThinkBudgetMs(remainingTime, incrementTime));
        PrintMove();
    }
    analysingFlag.store(false);
}

// Stop only raises stopFlag. Clearing it is left to MakeMove, NewGame, SetupBoard and SetTime.
void Stop() { stopFlag.store(true); }

void OnExit() {
    engine_common::AnalysisHandOver::BoardChange change(analysisHandOver);
    FreeTables();
    FreeTranspositionTable();
}

}  // namespace zetpel
