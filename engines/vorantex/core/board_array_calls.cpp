// The board-array interface (see board_array_calls.h).
#include "board_array_calls.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "engine_board.h"
#include "engine_calls.h"
#include "hash_table.h"
#include "learning_book.h"
#include "search.h"

namespace vorantex {

namespace {

// Set when the library is loaded, cleared by the first getmove.
bool gFirstCall = true;
// The table size the first getmove sets up; "set hashsize" changes it.
int gHashMB = kBoardArrayHashMB;

constexpr double kMaxMoveTimeMs = 24.0 * 60 * 60 * 1000;

// Copies text into out (kBoardArrayTextSize bytes), cut to fit.
void Reply(char* out, const char* text) { snprintf(out, kBoardArrayTextSize, "%s", text); }

// The dark squares in PositionString order: rank 8 down to rank 1, within a
// rank from file a to file h.
template <typename Visit>
void ForEachDarkSquare(Visit visit) {
    int index = 0;
    for (int y = 7; y >= 0; --y)
        for (int x = 0; x < 8; ++x)
            if ((x + y) % 2 == 0) visit(index++, x, y);
}

char SquareCharOf(int code) {
    if (code & PieceColourFirst) return (code & PieceKingBit) ? 'W' : 'w';
    if (code & PieceColourSecond) return (code & PieceKingBit) ? 'B' : 'b';
    return '.';
}

int CodeOf(char square) {
    switch (square) {
        case 'w': return PieceFirstMan;
        case 'W': return PieceFirstKing;
        case 'b': return PieceSecondMan;
        case 'B': return PieceSecondKing;
        default: return PieceEmpty;
    }
}

// The PositionString of the array, or false when the array is refused.
bool ReadBoard(int board[8][8], int color, char* position) {
    bool ok = true;
    int whites = 0, blacks = 0;
    ForEachDarkSquare([&](int index, int x, int y) {
        const int code = board[x][y];
        if (code < 0 || code > 15) ok = false;
        const char c = SquareCharOf(code);
        if (c == 'w' || c == 'W') ++whites;
        if (c == 'b' || c == 'B') ++blacks;
        position[index] = c;
    });
    position[32] = color == 1 ? 'b' : 'w';
    position[33] = '\0';
    return ok && whites <= kMaxPiecesPerColour && blacks <= kMaxPiecesPerColour;
}

// Reads a word of at most kCommandWordSize - 1 characters after blanks.
// Returns the position after it, or null when the word is too long.
const char* ReadWord(const char* p, char* word) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    int n = 0;
    while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r' && *p != '\v' && *p != '\f') {
        if (n == kCommandWordSize - 1) return nullptr;
        word[n++] = *p++;
    }
    word[n] = '\0';
    return p;
}

// A decimal number of MiB: digits only, at most 9 of them.
bool ReadMegabytes(const char* word, int& mb) {
    const size_t n = strlen(word);
    if (n == 0 || n > 9) return false;
    int value = 0;
    for (size_t i = 0; i < n; ++i) {
        if (word[i] < '0' || word[i] > '9') return false;
        value = value * 10 + (word[i] - '0');
    }
    mb = value;
    return true;
}

// A new table size. The position keys stay (the learning file and the book
// rely on them), the old table is freed, and the learned entries go into the
// new one.
void ResizeTable(int mb) {
    gHashMB = mb;
    AllocateHashTable(mb);
    ClearHashTable();
    DrawZobristKeys();  // draws only when no key set exists yet
    LoadLearnedIntoHash();
}

}  // namespace

bool BoardArrayFirstCall() { return gFirstCall; }

int getmove(int board[8][8], int color, double maxtime, char* str, int* playnow, int /*info*/,
            int /*moreinfo*/, HostMoveRecord* /*move*/) {
    if (!board || !isfinite(maxtime) || maxtime <= 0) return 0;
    char position[kPositionTextSize];
    if (!ReadBoard(board, color, position)) return 0;
    // The engine interface shares the board, the table and the move list.
    engine_common::SearchGate::BoardArrayCall call(EngineGate);
    if (!call.Admitted()) return 0;

    // 1. The first call sets the engine up.
    if (gFirstCall) {
        if (str) Reply(str, "initializing...");
        InitEngineTables(gHashMB);
        LoadBook();
        SetInitialPosition();
        LoadLearnedIntoHash();
        gFirstCall = false;
    }

    // 2. The caller's buffer takes the reports while this call runs.
    BoardArrayReport = str;
    BoardArrayReportSize = str ? kBoardArrayTextSize : 0;

    // 3. The position (the table is emptied, the game ply set to 0). What
    // the engine interface kept for its own position goes with it.
    PositionFromText(position);
    ForgetEngineInterfacePosition();

    // 4. A fixed time per move; it stays set for later searches.
    double ms = floor(maxtime * 1000.0);
    if (ms < 1) ms = 1;
    if (ms > kMaxMoveTimeMs) ms = kMaxMoveTimeMs;
    SetFixedMoveTime(static_cast<uint32_t>(ms));

    // 5. The search: it ends by its time or by the caller's playnow. The
    // engine interface's stop request is neither read nor written here: a
    // stop sent meanwhile belongs to the engine-interface call it was meant
    // for (one waiting for this call, say).
    BoardArraySearch = true;
    BoardArrayPlayNow = playnow;
    ResetMoveList();
    MoveRecord* m = SearchRoot();
    BoardArraySearch = false;
    BoardArrayPlayNow = nullptr;
    if (!m) {
        ResetMoveList();
        BoardArrayReport = nullptr;
        BoardArrayReportSize = 0;
        return 0;
    }
    const MoveRecord chosen = *m;
    ResetMoveList();

    // 6. Learn, and play the move.
    LearnFromScore(true);
    MakeMove(&chosen, 0);
    SideToMove ^= 1;

    // 7. The position after the move goes back into the array.
    PositionToText(position);
    ForEachDarkSquare([&](int index, int x, int y) { board[x][y] = CodeOf(position[index]); });

    BoardArrayReport = nullptr;
    BoardArrayReportSize = 0;
    return 3;
}

int enginecommand(const char* command, char* reply) {
    if (!command || !reply) return 0;
    // Up to three blank-separated words; anything after the third is ignored.
    char words[3][kCommandWordSize] = {"", "", ""};
    const char* p = command;
    for (auto& word : words) {
        p = ReadWord(p, word);
        if (!p) {
            Reply(reply, "?");
            return 0;
        }
    }
    const char* w1 = words[0];
    const char* w2 = words[1];
    const char* w3 = words[2];

    if (strcmp(w1, "name") == 0) {
        Reply(reply, kSettings.engineName);
        return 1;
    }
    if (strcmp(w1, "about") == 0) {
        snprintf(reply, kBoardArrayTextSize, "%s\n\n%s", kSettings.engineName,
                 "An alpha-beta searcher for English checkers, English give-away and Russian give-away.");
        return 1;
    }
    if (strcmp(w1, "set") == 0 && strcmp(w2, "hashsize") == 0) {
        int mb;
        if (!ReadMegabytes(w3, mb)) {
            Reply(reply, "?");
            return 0;
        }
        // The table is made anew at once, which an engine-interface call
        // using it forbids: the command is then refused and nothing changes.
        engine_common::SearchGate::BoardArrayCall idle(EngineGate);
        if (!idle.Admitted()) {
            Reply(reply, "?");
            return 0;
        }
        ResizeTable(mb);
        return 1;
    }
    if (strcmp(w1, "get") == 0) {
        if (strcmp(w2, "hashsize") == 0) {
            const uint64_t mb = static_cast<uint64_t>(HashEntries()) * sizeof(HashEntry) / 1048576;
            snprintf(reply, kBoardArrayTextSize, "%u", static_cast<unsigned>(mb));
            return 1;
        }
        if (strcmp(w2, "protocolversion") == 0) {
            Reply(reply, "2");
            return 1;
        }
        if (strcmp(w2, "gametype") == 0) {
            Reply(reply, "21");
            return 1;
        }
    }
    Reply(reply, "?");
    return 0;
}

}  // namespace vorantex
