// The position, make/unmake, root play and move texts.
#include "board.h"

#include <string.h>

namespace zetpel {

// A mailbox of ten columns. Cell = 10 * (10 - rank) + file, so a1 is 91 and h8 is 28. ClearBoard
// marks all cells outside rows 2-9 and files 1-8 as kOff.
Cell board[120];
// Entry 0 of each list is unused: entry counts start at 1, and the loops begin at entry 1.
// board[cell].index names the entry standing on that cell.
PieceEntry pieces[2][kListSize];
int32_t entryCount[2];
int32_t menCount[2];
int32_t kingCount[2];
int32_t sideToMove;
uint32_t menBits[2];
uint32_t kingBits[2];
uint32_t positionKey;
uint32_t manKeys[2][120];
uint32_t kingKeys[2][120];

ZetpelMoveRecord moveStack[kMoveStackSize];
// The moves of ply p occupy moveStack[plyBound[p]] up to plyBound[p + 1].
int32_t plyBound[kMaxPly + 2];
int32_t writePosition;
int32_t capturingPiece;
int32_t captureStack[kMaxCaptures + 1];
bool moveStackFull;
int32_t DepthLimit;

namespace {

// Example: cell 91 is row 9 and file 1, which gives rank 1. Any cell off the 8x8 area gets 0, and
// File relies on that.
constexpr int32_t Rank(int cell) {
    const int r = cell / 10, f = cell % 10;
    return (r >= 2 && r <= 9 && f >= 1 && f <= 8) ? 10 - r : 0;
}
constexpr int32_t File(int cell) { return Rank(cell) ? cell % 10 : 0; }

template <int32_t (*F)(int)>
struct CellTable {
    int32_t v[120];
    constexpr CellTable() : v() {
        for (int c = 0; c < 120; ++c) v[c] = F(c);
    }
};
constexpr CellTable<Rank> kRanks;
constexpr CellTable<File> kFiles;

// The 32 dark squares are numbered from rank 8 down, four per rank. Example: i = 0 is rank 8, file
// 2, cell 22; i = 4 is rank 7, file 1, cell 31. All other cells read 0, the same as square 0, so
// callers check the cell first, as SquareBit does.
struct SquareTables {
    int32_t squareOfCell[120];
    constexpr SquareTables() : squareOfCell() {
        for (int i = 0; i < 32; ++i) {
            const int rank = 8 - i / 4;
            const int file = 2 * (i % 4) + (rank % 2 == 0 ? 2 : 1);
            squareOfCell[10 * (10 - rank) + file] = i;
        }
    }
};
constexpr SquareTables kSquares;

// The engine's own pseudo-random sequence for the key tables: never seeded,
// so the first tables of a process are the same in every run, and every
// reset draws the next tables from where the sequence stands. It is private
// to the engine, so nothing else in the process shifts it.
uint32_t randomState = 1;
int NextRand() {
    randomState = randomState * 1103515245u + 12345u;
    // Returns bits 16-30 of the state, a value below 32768.
    return static_cast<int>((randomState / 65536u) % 32768u);
}
uint32_t DrawKey() {
    uint32_t v = 0;
    // 33 one-bit draws go into a 32-bit value, so the first bit is shifted out. The mask then
    // keeps only the low 19 bits.
    for (int i = 0; i < 33; ++i) v = (v << 1) | (static_cast<uint32_t>(NextRand()) & 1u);
    return v & 0x7FFFFu;
}

// Entry i + 1 of each list starts on element i. White fills ranks 3 to 1 (cells 71 to 97), and
// Black fills ranks 6 to 8.
constexpr int kWhiteStart[12] = {71, 73, 75, 77, 82, 84, 86, 88, 91, 93, 95, 97};
constexpr int kBlackStart[12] = {42, 44, 46, 48, 31, 33, 35, 37, 22, 24, 26, 28};

void ClearBoard() {
    for (int c = 0; c < 120; ++c) {
        board[c].content = kRanks.v[c] ? kEmpty : kOff;
        board[c].index = 0;
    }
    // Zeroed entries start as uncaptured men.
    memset(pieces, 0, sizeof pieces);
}

}  // namespace

const int32_t kSquareCell[32] = {22, 24, 26, 28, 31, 33, 35, 37, 42, 44, 46, 48, 51, 53, 55, 57,
                                 62, 64, 66, 68, 71, 73, 75, 77, 82, 84, 86, 88, 91, 93, 95, 97};

int RankOf(int cell) { return (cell >= 0 && cell < 120) ? kRanks.v[cell] : 0; }
int FileOf(int cell) { return (cell >= 0 && cell < 120) ? kFiles.v[cell] : 0; }

int SquareIndexOf(int cell) { return (cell >= 0 && cell < 120) ? kSquares.squareOfCell[cell] : 0; }

// Returns 0 for off-board cells and for light cells. Dark cells have an even rank + file, for
// example a1 with 1 + 1.
uint32_t SquareBit(int cell) {
    if (cell < 0 || cell >= 120 || kRanks.v[cell] == 0 || (kRanks.v[cell] + kFiles.v[cell]) % 2 != 0) return 0;
    return 1u << kSquares.squareOfCell[cell];
}

int CellOfName(const char* name) {
    if (!name || name[0] < 'a' || name[0] > 'h' || name[1] < '1' || name[1] > '8') return -1;
    // Example: "c3" gives 10 * 7 + 3 = 73. The light or dark colour of the square is not checked.
    return 10 * (10 - (name[1] - '0')) + (name[0] - 'a' + 1);
}

void ComputeBitboards() {
    for (int c = 0; c < 2; ++c) {
        menBits[c] = kingBits[c] = 0;
        for (int e = 1; e < entryCount[c]; ++e) {
            const PieceEntry& p = pieces[c][e];
            if (p.captured) continue;
            (p.king ? kingBits[c] : menBits[c]) |= SquareBit(p.cell);
        }
    }
}

// Draws four keys per cell in a fixed order, for all 120 cells including off-board ones. The
// tables therefore depend on how many resets came before. positionKey starts from 0 for whatever
// position is set up.
void InitKeys() {
    positionKey = 0;
    ComputeBitboards();
    for (int c = 0; c < 120; ++c) {
        manKeys[kWhite][c] = DrawKey();
        manKeys[kBlack][c] = DrawKey();
        kingKeys[kWhite][c] = DrawKey();
        kingKeys[kBlack][c] = DrawKey();
    }
}

void ResetBoard() {
    ClearBoard();
    for (int i = 0; i < 12; ++i) {
        pieces[kWhite][i + 1].cell = kWhiteStart[i];
        board[kWhiteStart[i]] = {kWhite, i + 1};
        pieces[kBlack][i + 1].cell = kBlackStart[i];
        board[kBlackStart[i]] = {kBlack, i + 1};
    }
    // 13 counts the unused entry 0 plus 12 men.
    entryCount[kWhite] = entryCount[kBlack] = 13;
    menCount[kWhite] = menCount[kBlack] = 12;
    kingCount[kWhite] = kingCount[kBlack] = 0;
    sideToMove = kWhite;
    // An empty root list: ply 1 spans from 0 to 0.
    plyBound[1] = 0;
    plyBound[2] = 0;
    moveStackFull = false;
    InitKeys();
}

// Reads up to 32 characters in kSquareCell order, from b8 down to g1. A 33rd character 'w' gives
// White the move; anything else, a short text or null gives Black. A piece that finds its colour's
// list full is dropped and counted in the return value.
int SetupPosition(const char* text) {
    ClearBoard();
    entryCount[kWhite] = entryCount[kBlack] = 1;
    menCount[kWhite] = menCount[kBlack] = kingCount[kWhite] = kingCount[kBlack] = 0;
    int leftOff = 0;
    int i = 0;
    if (text) {
        for (; i < 32 && text[i] != '\0'; ++i) {
            const char ch = text[i];
            int colour;
            bool king;
            switch (ch) {
                case 'w': colour = kWhite; king = false; break;
                case 'W': colour = kWhite; king = true; break;
                case 'b': colour = kBlack; king = false; break;
                case 'B': colour = kBlack; king = true; break;
                default: continue;  // '.' and anything unknown: an empty square
            }
            if (entryCount[colour] >= kListSize) {
                ++leftOff;
                continue;
            }
            const int cell = kSquareCell[i];
            const int e = entryCount[colour]++;
            pieces[colour][e] = {static_cast<uint8_t>(king), 0, cell};
            board[cell] = {colour, e};
            ++(king ? kingCount : menCount)[colour];
        }
    }
    // i is 32 only when all 32 square characters were read before a terminator.
    sideToMove = (text && i == 32 && text[32] == 'w') ? kWhite : kBlack;
    plyBound[1] = 0;
    plyBound[2] = 0;
    moveStackFull = false;
    ComputeBitboards();
    return leftOff;
}

// ---- Make and unmake ---------------------------------------------------------------

namespace {

// Whether a move changes DepthLimit: a capture, or a quiet move of a piece
// that is still a man onto the row before its crowning row.
template <int C>
inline bool Extends(const ZetpelMoveRecord& m, bool stillMan) {
    if (Captures(m)) return true;
    if (!stillMan) return false;
    return C == kWhite ? m.to < 40 : m.to >= 81;
}

template <int C>
inline void MoveMoverBits(const ZetpelMoveRecord& m, bool wasKing) {
    const uint32_t fromBit = SquareBit(m.from), toBit = SquareBit(m.to);
    if (wasKing) {
        positionKey ^= kingKeys[C][m.from] ^ kingKeys[C][m.to];
        kingBits[C] = (kingBits[C] & ~fromBit) | toBit;
    } else if (m.promotion) {
        // A promotion takes the man's key out at the origin and puts a king's key in at the
        // landing cell.
        positionKey ^= manKeys[C][m.from] ^ kingKeys[C][m.to];
        menBits[C] &= ~fromBit;
        kingBits[C] |= toBit;
    } else {
        positionKey ^= manKeys[C][m.from] ^ manKeys[C][m.to];
        menBits[C] = (menBits[C] & ~fromBit) | toBit;
    }
}

// Steps 1-4 of a make, shared by the search and the root.
template <int C>
inline void MakeBody(const ZetpelMoveRecord& m) {
    constexpr int O = 1 - C;
    PieceEntry& mover = pieces[C][m.piece];
    const bool wasKing = mover.king;
    board[m.to] = board[m.from];
    // When a capture ends on the cell where it began, that cell must keep the piece copied onto
    // it.
    if (m.to != m.from) board[m.from].content = kEmpty;
    mover.cell = m.to;
    MoveMoverBits<C>(m, wasKing);
    // Victims are only flagged and emptied from the board; their entries and cells stay, so that
    // unmake can put them back under the same index.
    for (int k = 0; k < kMaxCaptures && m.captured[k]; ++k) {
        PieceEntry& victim = pieces[O][m.captured[k]];
        victim.captured = 1;
        board[victim.cell].content = kEmpty;
        const uint32_t bit = SquareBit(victim.cell);
        if (victim.king) {
            positionKey ^= kingKeys[O][victim.cell];
            kingBits[O] &= ~bit;
            --kingCount[O];
        } else {
            positionKey ^= manKeys[O][victim.cell];
            menBits[O] &= ~bit;
            --menCount[O];
        }
    }
    if (m.promotion) {
        --menCount[C];
        ++kingCount[C];
        mover.king = 1;
    }
}

}  // namespace

template <int C>
void MakeSearchMove(int moveIndex) {
    const ZetpelMoveRecord& m = moveStack[moveIndex];
    MakeBody<C>(m);
    if (Extends<C>(m, !pieces[C][m.piece].king)) ++DepthLimit;
}

template <int C>
void UnmakeSearchMove(int moveIndex) {
    constexpr int O = 1 - C;
    const ZetpelMoveRecord& m = moveStack[moveIndex];
    PieceEntry& mover = pieces[C][m.piece];
    board[m.from] = board[m.to];
    if (m.to != m.from) board[m.to].content = kEmpty;
    mover.cell = m.from;
    // This must come before the crowning is undone. It then sees the same man or king state as
    // MakeSearchMove did, and DepthLimit returns to its earlier value.
    if (Extends<C>(m, !mover.king)) --DepthLimit;
    if (m.promotion) {
        mover.king = 0;
        ++menCount[C];
        --kingCount[C];
    }
    {
        const bool wasKing = mover.king;  // the crowning is already undone
        const uint32_t fromBit = SquareBit(m.from), toBit = SquareBit(m.to);
        if (wasKing) {
            positionKey ^= kingKeys[C][m.from] ^ kingKeys[C][m.to];
            kingBits[C] = (kingBits[C] & ~toBit) | fromBit;
        } else if (m.promotion) {
            positionKey ^= manKeys[C][m.from] ^ kingKeys[C][m.to];
            kingBits[C] &= ~toBit;
            menBits[C] |= fromBit;
        } else {
            positionKey ^= manKeys[C][m.from] ^ manKeys[C][m.to];
            menBits[C] = (menBits[C] & ~toBit) | fromBit;
        }
    }
    // Each victim returns to its old cell with the same entry index, so board[cell].index matches
    // the list again.
    for (int k = 0; k < kMaxCaptures && m.captured[k]; ++k) {
        const int e = m.captured[k];
        PieceEntry& victim = pieces[O][e];
        victim.captured = 0;
        board[victim.cell] = {O, e};
        const uint32_t bit = SquareBit(victim.cell);
        if (victim.king) {
            positionKey ^= kingKeys[O][victim.cell];
            kingBits[O] |= bit;
            ++kingCount[O];
        } else {
            positionKey ^= manKeys[O][victim.cell];
            menBits[O] |= bit;
            ++menCount[O];
        }
    }
}

template <int C>
void PlayRootMove(int moveIndex) {
    constexpr int O = 1 - C;
    const ZetpelMoveRecord m = moveStack[moveIndex];
    MakeBody<C>(m);
    // Compacts the opponent's list by moving its last entry into each captured slot. e is not
    // advanced after a move, so the entry just moved in is also checked.
    for (int e = 1; e < entryCount[O];) {
        if (!pieces[O][e].captured) {
            ++e;
            continue;
        }
        const int last = entryCount[O] - 1;
        pieces[O][e] = pieces[O][last];
        // The moved entry's cell must point at its new index.
        if (!pieces[O][e].captured) board[pieces[O][e].cell].index = e;
        pieces[O][last] = PieceEntry{};
        --entryCount[O];
    }
}

template void MakeSearchMove<kWhite>(int);
template void MakeSearchMove<kBlack>(int);
template void UnmakeSearchMove<kWhite>(int);
template void UnmakeSearchMove<kBlack>(int);
template void PlayRootMove<kWhite>(int);
template void PlayRootMove<kBlack>(int);

// ---- Move texts -------------------------------------------------------------------------

void SquareName(int cell, char* out) {
    out[0] = static_cast<char>('a' + FileOf(cell) - 1);
    out[1] = static_cast<char>('0' + RankOf(cell));
    out[2] = '\0';
}

// Example: a capture from c3 over d4 landing on e5 gives "c3:d4:e5", while a quiet move gives
// "c3d4". Victim squares are read from the opponent's list, so the text is right only for a move
// of the side to move whose victims' entries are unchanged.
void MoveToText(const ZetpelMoveRecord* move, char* out) {
    const int opponent = sideToMove == kWhite ? kBlack : kWhite;
    char* p = out;
    SquareName(move->from, p);
    p += 2;
    if (Captures(*move)) {
        for (int k = 0; k < kMaxCaptures && move->captured[k]; ++k) {
            *p++ = ':';
            SquareName(pieces[opponent][move->captured[k]].cell, p);
            p += 2;
        }
        *p++ = ':';
    }
    SquareName(move->to, p);
}

int GenerateRootMoves() {
    plyBound[1] = 0;
    moveStackFull = false;
    // Root moves go to ply 1. Since plyBound[1] is 0, plyBound[2] is their count.
    const bool any = sideToMove == kWhite ? GenerateMovesWhite(1, false) : GenerateMovesBlack(1, false);
    if (!any) plyBound[2] = 0;
    return plyBound[2];
}

// Must follow GenerateRootMoves, because it searches only the root list. The text must match
// MoveToText's form exactly, and the first matching move is played.
bool FindMove(const char* text) {
    if (!text) return false;
    char buffer[kMoveTextSize];
    for (int i = 0; i < plyBound[2]; ++i) {
        MoveToText(&moveStack[i], buffer);
        if (strncmp(buffer, text, kMoveTextSize) == 0) {
            if (sideToMove == kWhite)
                PlayRootMove<kWhite>(i);
            else
                PlayRootMove<kBlack>(i);
            return true;
        }
    }
    return false;
}

namespace {
template <int C>
uint64_t PerftSide(int depth, int ply) {
    if (!GenerateMoves<C>(ply, false)) return 0;
    const int first = plyBound[ply], end = plyBound[ply + 1];
    // At depth 1 the generated moves are counted without being made.
    if (depth == 1) return static_cast<uint64_t>(end - first);
    uint64_t total = 0;
    for (int i = first; i < end; ++i) {
        // DepthLimit is put back after each child, so a perft leaves it as it found it.
        const int saved = DepthLimit;
        MakeSearchMove<C>(i);
        total += PerftSide<1 - C>(depth - 1, ply + 1);
        UnmakeSearchMove<C>(i);
        DepthLimit = saved;
    }
    return total;
}
}  // namespace

uint64_t Perft(int depth, int ply) {
    // A depth of 0 or less counts the current position as one leaf.
    if (depth <= 0) return 1;
    return sideToMove == kWhite ? PerftSide<kWhite>(depth, ply) : PerftSide<kBlack>(depth, ply);
}

}  // namespace zetpel
