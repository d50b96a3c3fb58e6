/*
 * Keeps the engine's single position in the global Board array, where each cell carries flags and
 * a back-pointer into White's or Black's piece list, so a piece can be moved or removed in
 * constant time. Set-up, from the start position or from text, rebuilds both lists, the material
 * and the key from the flags. Make and unmake then update flags, lists, key and material
 * incrementally, and must be paired in strict last-in, first-out order. The text routines turn
 * cells into square names through CellTable, and moves into texts built from those names.
 */
#include "engine_board.h"

#include <stdio.h>
#include <string.h>

#include "hash_table.h"

namespace vorantex {

// An empty board: the playable cells empty, the rest off-board.
#define VX_OFF {CellOff, nullptr}
#define VX_EMPTY {CellEmpty, nullptr}
#define VX_ROW VX_EMPTY, VX_EMPTY, VX_EMPTY, VX_EMPTY
// Cells 5-39 hold the 32 playable squares in groups of eight, with an off-board cell (13, 22, 31)
// after every two rows, and five off-board cells pad each end.
BoardCell Board[kBoardCells] = {
    VX_OFF, VX_OFF, VX_OFF, VX_OFF, VX_OFF,  // 0-4
    VX_ROW, VX_ROW, VX_OFF,                  // 5-12, 13
    VX_ROW, VX_ROW, VX_OFF,                  // 14-21, 22
    VX_ROW, VX_ROW, VX_OFF,                  // 23-30, 31
    VX_ROW, VX_ROW,                          // 32-39
    VX_OFF, VX_OFF, VX_OFF, VX_OFF, VX_OFF,  // 40-44
};
#undef VX_ROW
#undef VX_EMPTY
#undef VX_OFF

BoardCell* WhiteList[kPieceListSize];
BoardCell** WhiteListEnd = WhiteList;
BoardCell* BlackList[kPieceListSize];
BoardCell** BlackListEnd = BlackList;
uint8_t SideToMove = 1;
int32_t GamePly = 0;
int32_t Material = 0;
uint64_t PositionKey = 0;
double Nodes = 0;
uint8_t QuietKingMove[kQuietKingMoveSize];
uint32_t History[kBoardCells][kBoardCells];

MoveRecord MoveStack[kMoveStackSize];
MoveRecord* MoveStackFree = MoveStack;
bool MoveStackOverflow = false;

void ClearHistory() { memset(History, 0, sizeof History); }

void ResetMoveList() { MoveStackFree = MoveStack; }

// ---- Set-up -----------------------------------------------------------------

namespace {

void ClearBoard() {
    // Only the flags are reset; the slot pointers left in cells stay stale until AppendToList
    // writes them again, and the lists are emptied by moving their ends back.
    for (int c = 0; c < kBoardCells; ++c) Board[c].flags = IsPlayableCell(c) ? CellEmpty : CellOff;
    WhiteListEnd = WhiteList;
    BlackListEnd = BlackList;
}

// Appends without a bound check, so callers must keep each list within kPieceListSize;
// PositionFromText counts the pieces first. The slot records the list entry so that make can find
// and patch it.
void AppendToList(BoardCell**& end, BoardCell* cell) {
    *end = cell;
    cell->slot = end;
    ++end;
}

}  // namespace

// Changes the flags, the list and the material but not the key; SetInitialPosition computes the
// key once all pieces are placed.
void PlaceWhiteMan(int cell) {
    Board[cell].flags = CellWhiteMan;
    AppendToList(WhiteListEnd, &Board[cell]);
    Material += kManValue;
}

void PlaceBlackMan(int cell) {
    Board[cell].flags = CellBlackMan;
    AppendToList(BlackListEnd, &Board[cell]);
    Material -= kManValue;
}

void SetInitialPosition() {
    Material = 0;
    SideToMove = 1;
    // A new game: the game ply starts again, as after a set-up from text.
    GamePly = 0;
    ClearBoard();
    // Black's twelve men go on cells 5-12 and 14-17, and White's on 27-30 and 32-39, skipping the
    // off-board cells 13 and 31.
    for (int c = 5; c <= 17; ++c)
        if (c != 13) PlaceBlackMan(c);
    for (int c = 27; c <= 39; ++c)
        if (c != 31) PlaceWhiteMan(c);
    PositionKey = ComputeHashKey();
}

uint64_t KeyOfPosition() {
    uint64_t key = 0;
    for (BoardCell** p = WhiteList; p < WhiteListEnd; ++p) {
        int c = CellIndex(*p);
        key ^= ((*p)->flags & CellKing) ? WhiteKingKey[c] : WhiteManKey[c];
    }
    for (BoardCell** p = BlackList; p < BlackListEnd; ++p) {
        int c = CellIndex(*p);
        key ^= ((*p)->flags & CellKing) ? BlackKingKey[c] : BlackManKey[c];
    }
    if (SideToMove) key ^= SideKey;
    return key;
}

// A position built from scratch makes stored entries meaningless, so the table is emptied before
// the key is recomputed.
uint64_t ComputeHashKey() {
    ClearHashTable();
    return KeyOfPosition();
}

bool PositionFromText(const char* position) {
    if (!position) return false;
    // Work on a copy of the flags first, so that a position the piece lists
    // cannot hold leaves the board as it was.
    uint32_t flags[kBoardCells];
    for (int c = 0; c < kBoardCells; ++c) flags[c] = Board[c].flags;
    int length = 0;
    while (length < 33 && position[length] != '\0') ++length;
    for (int i = 0; i < kPlayableSquares && i < length; ++i) {
        uint32_t& f = flags[SquareOrder[i]];
        switch (position[i]) {
            case '.': f = CellEmpty; break;
            case 'w': f = CellWhiteMan; break;
            case 'W': f = CellWhiteKing; break;
            case 'b': f = CellBlackMan; break;
            case 'B': f = CellBlackKing; break;
            default: break;  // the cell keeps its content
        }
    }
    int whites = 0, blacks = 0;
    for (int c = 5; c <= 39; ++c) {
        if (flags[c] & CellWhite)
            ++whites;
        else if (flags[c] & CellBlack)
            ++blacks;
    }
    // Checked before anything is written, so a refused text leaves the board, lists, history and
    // key untouched.
    if (whites > kPieceListSize || blacks > kPieceListSize) return false;

    ClearHistory();
    for (int c = 0; c < kBoardCells; ++c) Board[c].flags = flags[c];
    // A 32-character text without a side character gives Black to move.
    SideToMove = (length > 32 && position[32] == 'w') ? 1 : 0;
    WhiteListEnd = WhiteList;
    BlackListEnd = BlackList;
    Material = 0;
    for (int c = 5; c <= 39; ++c) {
        BoardCell* cell = &Board[c];
        int value = (cell->flags & CellKing) ? kKingValue : kManValue;
        if (cell->flags & CellWhite) {
            AppendToList(WhiteListEnd, cell);
            Material += value;
        } else if (cell->flags & CellBlack) {
            AppendToList(BlackListEnd, cell);
            Material -= value;
        }
    }
    PositionKey = ComputeHashKey();
    GamePly = 0;
    return true;
}

void PositionToText(char* out) {
    for (int i = 0; i < kPlayableSquares; ++i) {
        uint32_t f = Board[SquareOrder[i]].flags;
        char ch = '.';
        if (f & CellWhite)
            ch = (f & CellKing) ? 'W' : 'w';
        else if (f & CellBlack)
            ch = (f & CellKing) ? 'B' : 'b';
        out[i] = ch;
    }
    out[32] = SideToMove ? 'w' : 'b';
    out[33] = '\0';
}

// ---- Texts ------------------------------------------------------------------

void SquareName(int cell, char* out) {
    // Scans the 64-entry CellTable for the cell, and the table index gives file and rank: index 42
    // gives 'a'+2 = c and '8'-5 = 3, so c3.
    for (int i = 0; i < 64; ++i) {
        if (CellTable[i] == cell) {
            out[0] = static_cast<char>('a' + i % 8);
            out[1] = static_cast<char>('8' - i / 8);
            out[2] = '\0';
            return;
        }
    }
    out[0] = '?';
    out[1] = '?';
    out[2] = '\0';
}

void MoveToText(const MoveRecord* move, char* out) {
    char* p = out;
    SquareName(move->from, p);
    p += 2;
    // Each captured square is preceded by ':' and a final ':' precedes the destination, so a
    // capture from c3 over d4 to e5 reads c3:d4:e5.
    if (move->captured[0]) {
        for (int k = 0; k < kMaxCaptures && move->captured[k]; ++k) {
            *p++ = ':';
            SquareName(move->captured[k], p);
            p += 2;
        }
        *p++ = ':';
    }
    SquareName(move->to, p);
}

void WriteSquareToLog(const BoardCell* cell) {
    char name[kSquareNameSize];
    SquareName(cell, name);
    printf("%c%d", name[0], name[1] - '0');
}

void WriteMoveToLog(const MoveRecord* move) {
    char text[kMoveTextSize];
    MoveToText(move, text);
    fputs(text, stdout);
    fflush(stdout);
}

// ---- Make and unmake --------------------------------------------------------

void XorWhitePieceKey(const BoardCell* cell) {
    int c = CellIndex(cell);
    PositionKey ^= (cell->flags & CellKing) ? WhiteKingKey[c] : WhiteManKey[c];
}

void XorBlackPieceKey(const BoardCell* cell) {
    int c = CellIndex(cell);
    PositionKey ^= (cell->flags & CellKing) ? BlackKingKey[c] : BlackManKey[c];
}

namespace {

// What mirrors between the colours: the mover's own key routine, the
// opponent's list and key routine, the crowned flags and the sign of the
// material balance.
template <bool White>
struct Mover {
    static void XorOwn(const BoardCell* c) {
        if (White)
            XorWhitePieceKey(c);
        else
            XorBlackPieceKey(c);
    }
    static void XorOpponent(const BoardCell* c) {
        if (White)
            XorBlackPieceKey(c);
        else
            XorWhitePieceKey(c);
    }
    static BoardCell**& OpponentEnd() { return White ? BlackListEnd : WhiteListEnd; }
    static constexpr uint32_t kManFlags = White ? CellWhiteMan : CellBlackMan;
    static constexpr uint32_t kKingFlags = White ? CellWhiteKing : CellBlackKing;
    static constexpr int kSign = White ? 1 : -1;
};

inline int PieceValue(uint32_t flags) { return (flags & CellKing) ? kKingValue : kManValue; }

template <bool White>
inline void Make(const MoveRecord* m, int searchPly) {
    typedef Mover<White> M;
    Nodes += 1;
    // Toggling the side key here keeps PositionKey matching the side that moves once the caller
    // flips SideToMove.
    PositionKey ^= SideKey;
    BoardCell* from = m->from;
    BoardCell* to = m->to;
    // The moved piece's key is removed using its flags from before the move and added back after
    // any crowning, so a promotion swaps a man key for a king key.
    M::XorOwn(from);
    *to = *from;
    // A capture that ends on its own start square has to == from; emptying from in that case would
    // erase the piece just copied.
    if (to != from) from->flags = CellEmpty;
    *to->slot = to;
    if (m->promotion) {
        Material += M::kSign * kPromotionGain;
        to->flags = M::kKingFlags;
    }
    M::XorOwn(to);
    BoardCell**& opponentEnd = M::OpponentEnd();
    for (int k = 0; k < kMaxCaptures && m->captured[k]; ++k) {
        BoardCell* c = m->captured[k];
        // The key is taken off while the captured piece's flags still say man or king.
        M::XorOpponent(c);
        BoardCell** slot = c->slot;
        // This is a swap-remove: the list's last entry fills the captured piece's slot, and if the
        // captured piece is itself last, it overwrites itself. The list order therefore changes
        // across a make.
        BoardCell* last = *--opponentEnd;
        *slot = last;
        last->slot = slot;
        // Removing an opponent piece moves the White-relative balance toward the mover. A Black
        // man taken by White adds 100, and a White piece taken by Black subtracts that piece's
        // value.
        Material += M::kSign * PieceValue(c->flags);
        c->flags = CellEmpty;
    }
    QuietKingMove[QuietKingIndex(searchPly)] =
        ((to->flags & CellKing) && !m->promotion && !m->captured[0]) ? 1 : 0;
}

template <bool White>
inline void Unmake(const MoveRecord* m) {
    typedef Mover<White> M;
    BoardCell* from = m->from;
    BoardCell* to = m->to;
    PositionKey ^= SideKey;
    // The key is removed using the piece's current flags, which are a king's after a crowning. It
    // is added back at from only after the piece has been turned back into a man.
    M::XorOwn(to);
    *from = *to;
    if (from != to) to->flags = CellEmpty;
    *from->slot = from;
    if (m->promotion) {
        Material -= M::kSign * kPromotionGain;
        from->flags = M::kManFlags;
    }
    M::XorOwn(from);
    BoardCell**& opponentEnd = M::OpponentEnd();
    for (int k = 0; k < kMaxCaptures && m->captured[k]; ++k) {
        BoardCell* c = m->captured[k];
        *opponentEnd = c;
        c->slot = opponentEnd;
        ++opponentEnd;
        c->flags = m->capturedFlags[k];
        M::XorOpponent(c);
        Material -= M::kSign * PieceValue(c->flags);
    }
}

}  // namespace

void MakeWhiteMove(const MoveRecord* move, int searchPly) { Make<true>(move, searchPly); }
void MakeBlackMove(const MoveRecord* move, int searchPly) { Make<false>(move, searchPly); }
void UnmakeWhiteMove(const MoveRecord* move) { Unmake<true>(move); }
void UnmakeBlackMove(const MoveRecord* move) { Unmake<false>(move); }

}  // namespace vorantex
