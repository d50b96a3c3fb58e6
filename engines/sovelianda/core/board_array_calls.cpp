#include "board_array_calls.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>

#include "board_array_check.h"
#include "board_array_support.h"
#include "engine_calls.h"
#include "search.h"
#include "trans_table.h"

namespace sov {

HostMoveRecord SoveliandaMoveRecord;

namespace {

const char* const kCommandName = "Sovelianda v. 1.01";

// The array square (x, y) a square index 0..31 is read from.
inline int ArrayX(int index) {
    const int row = index / 4;
    const int file = row % 2 == 0 ? 2 * (index % 4) + 1 : 2 * (index % 4);
    return 7 - file;
}
inline int ArrayY(int index) { return index / 4; }

bool ValidArray(int board[8][8], int color) { return BoardArrayIsValid(board, color, 12); }

// The caller's position on the engine's board, which both interfaces share:
// the out-of-step mark of the engine interface belonged to the old one.
void BoardFromHost(int board[8][8], int color) {
    ClearBoard();
    for (int k = 0; k < 32; ++k) Board[IndexToCell(k)] = static_cast<uint8_t>(board[ArrayX(k)][ArrayY(k)]);
    SetSide(color);
    SearchPly = 0;
    BuildPieceSets();
    OutOfStep = false;
}

void BoardToHost(int board[8][8]) {
    for (int k = 0; k < 32; ++k) board[ArrayX(k)][ArrayY(k)] = Board[IndexToCell(k)];
}

// The array is read turned by 180 degrees with its codes as they are, so the
// engine's board holds the caller's position seen from the other side: the
// array's White (6 and 10, on its ranks 1-3) is the engine's Black on its
// ranks 6-8. The engine interface shares the board and speaks in the
// array's square names (c3 is the array's c3), so once the call is done the
// position is turned back: every piece to the square turned by 180 degrees,
// its colour swapped, the other side to move. The board then holds the same
// game with the array's squares and colours, as after EI_SetupBoard of it.
void TurnBoardForEngineInterface() {
    uint8_t turned[32];
    for (int k = 0; k < 32; ++k) {
        const uint8_t code = Board[IndexToCell(31 - k)];
        turned[k] = code == kEmpty ? code : static_cast<uint8_t>(code ^ (kWhite | kBlack));
    }
    for (int k = 0; k < 32; ++k) Board[IndexToCell(k)] = turned[k];
    SetSide(SideColour ^ 3);
    SearchPly = 0;
    BuildPieceSets();
    BestMoveValid = false;  // its cells were those of the turned board
}

}  // namespace

void SquareToXY(int cell, int32_t xy[2]) {
    if (!IsPlayable(cell)) {
        xy[0] = xy[1] = 0;
        return;
    }
    const int index = CellToIndex(cell);
    xy[0] = ArrayX(index);
    xy[1] = ArrayY(index);
}

void FillHostMoveRecord(const CountedMove& m) {
    engine_common::RecordedMove rec;
    rec.jumps = m.Captures();
    rec.oldpiece = m.FromCode();
    rec.newpiece = m.ToCode();
    rec.fromCell = m.FromCell();
    rec.toCell = m.ToCell();
    for (int i = 0; i < rec.jumps && i < kMaxCaptures; ++i) {
        rec.capturedCell[i] = m.captured[i] & 0xFF;
        rec.capturedCode[i] = m.captured[i] >> 8;
        rec.landingCell[i] = m.landing[i];
    }
    engine_common::WriteMoveRecord(SoveliandaMoveRecord, rec, SquareToXY);
}

int getmove(int board[8][8], int color, double maxtime, char* str, int* playnow, int, int, HostMoveRecord* move) {
    if (!ValidArray(board, color) || isnan(maxtime)) return 0;
    engine_common::SearchGate::BoardArrayCall call(SoveliandaGate);
    if (!call.Admitted()) return 0;
    double limit = floor(maxtime * 1000.0);
    if (limit < 1) limit = 1;
    if (limit > 86400000.0) limit = 86400000.0;

    static std::atomic<int> neverStop{0};
    if (playnow)
        SetStopFlag(playnow);
    else
        SetStopFlag(&neverStop);
    BoardFromHost(board, color);
    if (!TransTable) AllocateHashTable();
    char report[kBoardArrayTextSize];
    const int score = IterativeDeepening(limit, str ? str : report, kBoardArrayTextSize);
    SetStopFlag(&SoveliandaStopFlag);  // the caller's flag is not kept past the call
    int result = 2;  // no move: the array stays as it was
    if (BestMoveValid) {
        MakeMove(BestMove);
        SearchPly = 0;
        BoardToHost(board);
        FillHostMoveRecord(BestMove);
        if (move) *move = SoveliandaMoveRecord;
        result = score >= kDecided ? 1 : score <= -kDecided ? 2 : 3;
    }
    TurnBoardForEngineInterface();
    return result;
}

int islegal(int board[8][8], int color, int from, int to, HostMoveRecord* move) {
    if (!ValidArray(board, color)) return 0;
    engine_common::SearchGate::BoardArrayCall call(SoveliandaGate);
    if (!call.Admitted()) return 0;
    BoardFromHost(board, color);
    MoveList moves;
    int captures = 0;
    const int n = GenerateMoves(moves, captures);
    int found = 0;
    for (int k = 0; k < n && !found; ++k) {
        const CountedMove& m = moves[k];
        if (SquareNumbers[m.FromCell()] == from && SquareNumbers[m.ToCell()] == to) {
            FillHostMoveRecord(m);
            found = 1;
        }
    }
    // With no legal move the record is not touched; with moves but none
    // from `from` to `to`, the record of an earlier move is copied.
    if (move && n > 0) *move = SoveliandaMoveRecord;
    TurnBoardForEngineInterface();
    return found;
}

int enginecommand(const char* command, char* reply) {
    if (!command || !reply) return 0;
    const engine_common::CommandWords words(command);
    const char* w1 = words.first;
    const char* w2 = words.second;
    const char* w3 = words.third;
    auto say = [reply](const char* text) { snprintf(reply, kBoardArrayTextSize, "%s", text); };
    if (strcmp(w1, "name") == 0) {
        say(kCommandName);
        return 1;
    }
    if (strcmp(w1, "about") == 0) {
        say("\n Sovelianda v. 1.01\n Written for the Vorantex suite\n Engine which plays Russian checkers\n 2006\n"
            " No contact address\n");
        return 1;
    }
    if (strcmp(w1, "help") == 0) {
        say("missing.htm");
        return 1;
    }
    // The two size commands make the table anew, which an engine-interface
    // call using it forbids: beside one, "set hashsize" is refused (0, the
    // size stays) and "get hashsize" reports the table in use as it is.
    if (strcmp(w1, "set") == 0 && strcmp(w2, "hashsize") == 0) {
        const int mb = engine_common::HashSizeFromCommand(w3, kMaxHashMB);
        if (mb == 0) return 0;  // no number, or 0: the size stays
        engine_common::SearchGate::BoardArrayCall idle(SoveliandaGate);
        if (!idle.Admitted()) return 0;
        HashSizeMB = static_cast<uint32_t>(mb);
        AllocateHashTable();
        char text[kBoardArrayTextSize];
        snprintf(text, sizeof text, " hash size set on %d", mb);
        say(text);
        return 1;
    }
    if (strcmp(w1, "get") == 0 && strcmp(w2, "hashsize") == 0) {
        engine_common::SearchGate::BoardArrayCall idle(SoveliandaGate);
        if (idle.Admitted()) AllocateHashTable();
        char text[kBoardArrayTextSize];
        snprintf(text, sizeof text, "hash size on %d count %d", static_cast<int>(HashSizeMB.load()),
                 static_cast<int>(TableMask.load()));
        say(text);
        return 1;
    }
    if (strcmp(w1, "get") == 0 && strcmp(w2, "protocolversion") == 0) {
        say("2");
        return 1;
    }
    if (strcmp(w1, "get") == 0 && strcmp(w2, "gametype") == 0) {
        say("25");
        return 1;
    }
    return 0;  // "set book", "get book" and anything else: reply untouched
}

}  // namespace sov
