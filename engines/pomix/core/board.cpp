// Board tables, the ply stack, make/unmake and the ordering routines.
#include "board.h"

#include <string.h>

namespace pomix {

uint8_t Board[256];
uint8_t SquareIndex[32];
uint8_t SquareNumber[256];
uint8_t PositionOrderIndex[32];
uint8_t PieceKind[256];
uint8_t ProbeCodeWhite[256];
uint8_t ProbeCodeBlack[256];
uint8_t SideToMove = 1;
uint8_t WhiteCount = 0;
uint8_t BlackCount = 0;
PlyRecord PlyStack[kPlies];
int Ply = 0;
int MaxPly = 0;
uint64_t NodeCount = 0;

namespace {

void BuildTables() {
    for (int r = 2; r <= 9; ++r)
        for (int j = 1; j <= 4; ++j) {
            // Playable cells lie on rows 2 to 9 of a 16-wide grid; square n counts four per row
            // from row 2, e.g. n = 5 is r = 3, j = 2, cell 48 + 4 + 1 = 53.
            const int cell = r * 16 + 2 * j + (r % 2);
            const int n = (r - 2) * 4 + (j - 1);
            SquareIndex[n] = static_cast<uint8_t>(cell);
            SquareNumber[cell] = static_cast<uint8_t>(n);
        }
    // Text order starts at the top row: k = 0..3 take squares 28..31 and k = 28..31 take squares
    // 0..3.
    for (int k = 0; k < 32; ++k) PositionOrderIndex[k] = SquareIndex[(7 - k / 4) * 4 + k % 4];
    memset(PieceKind, 0, sizeof PieceKind);
    PieceKind[kWhiteKing] = 0;
    PieceKind[kBlackKing] = 1;
    PieceKind[kWhiteMan] = 2;
    PieceKind[kBlackMan] = 3;
    // Every other code maps to 4; the two tables read a piece from one side's view: own man 1,
    // other man 2, own king 9, other king 10.
    memset(ProbeCodeWhite, 4, sizeof ProbeCodeWhite);
    memset(ProbeCodeBlack, 4, sizeof ProbeCodeBlack);
    ProbeCodeWhite[kWhiteMan] = 1;
    ProbeCodeBlack[kWhiteMan] = 2;
    ProbeCodeWhite[kBlackMan] = 2;
    ProbeCodeBlack[kBlackMan] = 1;
    ProbeCodeWhite[kWhiteKing] = 9;
    ProbeCodeBlack[kWhiteKing] = 10;
    ProbeCodeWhite[kBlackKing] = 10;
    ProbeCodeBlack[kBlackKing] = 9;
}

uint64_t RandomState = 0x9E3779B97F4A7C15ull;

}  // namespace

void ClearBoard() {
    // The tables are rebuilt on every clear, so InitBoard and LoadPosition, which both clear
    // first, always have them ready.
    BuildTables();
    memset(Board, kOff, sizeof Board);
    for (int n = 0; n < 32; ++n) Board[SquareIndex[n]] = kEmpty;
    WhiteCount = BlackCount = 0;
    SideToMove = 1;
    ResetPlyStack();
}

void InitBoard() {
    ClearBoard();
    for (int n = 0; n < 12; ++n) Board[SquareIndex[n]] = kWhiteMan;
    for (int n = 20; n < 32; ++n) Board[SquareIndex[n]] = kBlackMan;
    WhiteCount = BlackCount = 12;
}

void LoadPosition(const char* text) {
    ClearBoard();
    char s[33];
    memset(s, ' ', sizeof s);
    if (text) {
        // Characters below 33, space and control codes, are trimmed from both ends; up to 33 are
        // kept and the rest stay spaces. Characters 0..31 are the squares in text order and
        // character 32 the side: 'b' gives black to move, anything else white.
        size_t begin = 0, end = strlen(text);
        while (begin < end && static_cast<unsigned char>(text[begin]) < 33) ++begin;
        while (end > begin && static_cast<unsigned char>(text[end - 1]) < 33) --end;
        for (size_t i = 0; i < 33 && begin + i < end; ++i) s[i] = text[begin + i];
    }
    for (int k = 0; k < 32; ++k) {
        uint8_t code = kEmpty;
        // Any character other than w, W, b or B leaves the square empty, so a missing character
        // also means empty.
        switch (s[k]) {
            case 'w': code = kWhiteMan; ++WhiteCount; break;
            case 'W': code = kWhiteKing; ++WhiteCount; break;
            case 'b': code = kBlackMan; ++BlackCount; break;
            case 'B': code = kBlackKing; ++BlackCount; break;
            default: break;
        }
        Board[PositionOrderIndex[k]] = code;
    }
    SideToMove = s[32] == 'b' ? 0 : 1;
}

void ResetPlyStack() {
    Ply = 0;
    MaxPly = 0;
    NodeCount = 0;
}

void EnsureGamePlyRoom() {
    // Resetting brings Ply back to 0 so later moves stay inside PlyStack; MaxPly and NodeCount are
    // cleared with it.
    if (Ply >= kPlies - 2) {
        // Keep the current position's list where the next move is chosen.
        ResetPlyStack();
    }
}

void MakeMove(int m) {
    PlyRecord& cur = CurrentPly();
    // m is a 1-based index into the current ply's list; the record's address goes into made for
    // UnmakeMove, so that list must stay unchanged until the move is taken back.
    const MoveRecord& M = cur.moves[m];
    ++NodeCount;
    cur.made = &M;
    // SideToMove 1 is white, whose captures lower BlackCount by the M.n pieces taken.
    if (SideToMove == 1)
        BlackCount = static_cast<uint8_t>(BlackCount - M.n);
    else
        WhiteCount = static_cast<uint8_t>(WhiteCount - M.n);
    SideToMove ^= 1;
    Board[M.from] = kEmpty;
    Board[M.to] = M.after;
    // Captured cells are held 1-based, in captured[1..n].
    for (int i = 1; i <= M.n; ++i) Board[M.captured[i]] = kEmpty;
    ++Ply;
    if (Ply > MaxPly) MaxPly = Ply;
}

void UnmakeMove() {
    --Ply;
    // CurrentPly is read after the decrement, so it is the ply whose made pointer MakeMove set.
    const MoveRecord& M = *CurrentPly().made;
    SideToMove ^= 1;
    if (SideToMove == 1)
        BlackCount = static_cast<uint8_t>(BlackCount + M.n);
    else
        WhiteCount = static_cast<uint8_t>(WhiteCount + M.n);
    // Clearing to before restoring from keeps a capture that ends on its own start square right,
    // as MakeMove's order does the other way round.
    Board[M.to] = kEmpty;
    Board[M.from] = M.before;
    for (int i = 1; i <= M.n; ++i) Board[M.captured[i]] = M.capturedCode[i];
}

void RandomOrderScores() {
    PlyRecord& cur = CurrentPly();
    // Scores of 0..1023 give SortOrder a random move order.
    for (int i = 1; i <= cur.count; ++i) cur.score[i] = Random32() % 1024;
}

void SortOrder() {
    PlyRecord& cur = CurrentPly();
    const int count = cur.count;
    for (int i = 1; i <= count; ++i) cur.order[i] = static_cast<uint16_t>(i);
    if (count < 2) return;
    // Insertion sort of move numbers by score, highest first; the strict < keeps equal scores in
    // list order, e.g. scores 5, 9, 5 give order 2, 1, 3.
    for (int i = 2; i <= count; ++i) {
        const uint16_t m = cur.order[i];
        const uint32_t s = cur.score[m];
        int j = i - 1;
        while (j >= 1 && cur.score[cur.order[j]] < s) {
            cur.order[j + 1] = cur.order[j];
            --j;
        }
        cur.order[j + 1] = m;
    }
}

void MoveToFront(int k) {
    PlyRecord& cur = CurrentPly();
    // Entries 1..k-1 move down by one; a k outside 1..count leaves the order alone.
    if (k < 1 || k > cur.count) return;
    const uint16_t m = cur.order[k];
    for (int i = k; i > 1; --i) cur.order[i] = cur.order[i - 1];
    cur.order[1] = m;
}

void PromoteMove(int m) {
    PlyRecord& cur = CurrentPly();
    // m is a move number, not a place in order; when it is not found nothing changes.
    for (int k = 1; k <= cur.count; ++k)
        if (cur.order[k] == m) {
            MoveToFront(k);
            return;
        }
}

void SquareText(int cell, char* out) {
    // Column 2 prints as 'a' and row 2 as '1'; e.g. cell 53 is column 5, row 3, written "d2".
    out[0] = static_cast<char>('a' + (cell % 16 - 2));
    out[1] = static_cast<char>('1' + (cell / 16 - 2));
}

int CellOfSquare(char letter, char digit) {
    // 0 stands for no square: row 0 holds no playable cell.
    if (letter < 'a' || letter > 'h' || digit < '1' || digit > '8') return 0;
    const int row = digit - '1' + 2, column = letter - 'a' + 2;
    if (row % 2 != column % 2) return 0;  // a light square
    return row * 16 + column;
}

void MoveText(const MoveRecord& m, char* out) {
    // From, then each captured square after a ':', then to; out needs 5 bytes for a quiet move and
    // 6 + 3 * n for a capture of n pieces.
    char* p = out;
    SquareText(m.from, p);
    p += 2;
    if (m.n > 0) {
        *p++ = ':';
        for (int i = 1; i <= m.n; ++i) {
            SquareText(m.captured[i], p);
            p += 2;
            *p++ = ':';
        }
    }
    SquareText(m.to, p);
    p += 2;
    *p = '\0';
}

uint32_t Random32() {
    // xorshift64*
    RandomState ^= RandomState >> 12;
    RandomState ^= RandomState << 25;
    RandomState ^= RandomState >> 27;
    return static_cast<uint32_t>((RandomState * 0x2545F4914F6CDD1Dull) >> 32);
}

// A zero state would stay zero under the shifts, so a zero seed falls back to the start value.
void SeedRandom(uint64_t seed) { RandomState = seed ? seed : 0x9E3779B97F4A7C15ull; }

uint64_t Perft(int depth) {
    // Moves are generated first on every call, so the current ply's list is filled before moves
    // are made from it; depth 1 returns the move count without making any move, and depth 0 or
    // less counts the position itself as 1.
    const int n = GenerateMoves();
    if (depth <= 1) return depth == 1 ? static_cast<uint64_t>(n) : 1;
    uint64_t total = 0;
    for (int i = 1; i <= n; ++i) {
        MakeMove(i);
        total += Perft(depth - 1);
        UnmakeMove();
    }
    return total;
}

}  // namespace pomix
