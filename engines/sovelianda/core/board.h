// The Sovelianda engine's board and Russian move generation.
//
// The board is 45 bytes: cells 0-4, 13, 22, 31 and 40-44 are border (16);
// the 32 playable cells 5-12, 14-21, 23-30 and 32-39 follow the square order
// of a position text (cell 5 is b8, 6 d8, ... 39 g1). Diagonal steps are
// +-4 and +-5; -4 and -5 lead towards rank 8, White's forward direction.
//
// Piece codes: 0 empty, 5 white man, 6 black man, 9 white king, 10 black
// king, 16 border (bit 1 white, bit 2 black, bit 4 man, bit 8 king).
//
// Rules: men step forwards and capture in all four directions; kings fly;
// capture is compulsory and goes on while it can, every complete sequence
// being a legal move; captured pieces stay on the board until the move ends
// and cannot be jumped twice; a man that reaches the last row during a
// capture is crowned at once and captures on as a king.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace sov {

enum : int {
    kCells = 45,
    kBorder = 16,
    kEmpty = 0,
    kWhite = 1,
    kBlack = 2,
    kManBit = 4,
    kKingBit = 8,
    kWhiteMan = 5,
    kBlackMan = 6,
    kWhiteKing = 9,
    kBlackKing = 10,
    kMaxCaptures = 12,  // a move takes at most 12 pieces
    kMaxPly = 320,      // per-ply arrays (the search stops deepening long before)
};

// One generated move. captured[i] and landing[i] (i = 0..count-3) are the
// i-th captured piece (cell in the low byte, its code in the high byte) and
// the cell on which that capture step lands.
struct CountedMove {
    uint16_t count;  // 2 + number of captured pieces
    int32_t score;   // ordering score, written by the search
    uint16_t from;   // cell | code of the moving piece << 8
    uint16_t to;     // cell | code after the move << 8 (a king when it crowns)
    uint16_t captured[kMaxCaptures];
    uint16_t landing[kMaxCaptures];

    int Captures() const { return count - 2; }
    int FromCell() const { return from & 0xFF; }
    int ToCell() const { return to & 0xFF; }
    int FromCode() const { return from >> 8; }
    int ToCode() const { return to >> 8; }
    bool Crowns() const { return FromCode() != ToCode(); }
};

typedef std::vector<CountedMove> MoveList;

// ---- The engine's one position ---------------------------------------------------------

extern uint8_t Board[kCells];
extern int SideColour;   // 1 white, 2 black
extern int ColourIndex;  // 0 white, 1 black
extern uint32_t WhiteMenSet, BlackMenSet, KingsSet;  // bit (square number - 1)
extern uint32_t PieceCounts[11];
extern uint32_t PieceTotal;
extern uint8_t QuietKingMoveFlags[kMaxPly];
extern uint32_t SearchPly;

extern const int Directions[2][4];   // forward steps first; i and i ^ 2 are opposite
extern uint8_t SquareNumbers[kCells];  // 1..32 on playable cells, 0 on the border
extern uint8_t BorderTable[2 * kCells];  // 16 border, 8 promotion row, 4 otherwise
extern uint8_t SquareCells[33];           // square number -> cell

// Builds the tables above (square numbers and the border table).
void InitTables();

void ClearBoard();
void BuildPieceSets();
void SetSide(int colour);  // 1 white, 2 black

// Every legal move of the side to move (the list is cleared first);
// captureCount is the count when they are captures, else 0.
int GenerateMoves(MoveList& moves, int& captureCount);
// The same, and the occupied playable cells: occupied[0] their number,
// occupied[1..] the cells. occupied must hold 33 entries.
int GenerateNodeMoves(MoveList& moves, uint8_t* occupied, int& captureCount);

void MakeMove(const CountedMove& m);
void UnmakeMove(const CountedMove& m);

// The square index 0..31 (position-text order) of a playable cell, and back.
inline int CellToIndex(int cell) {
    const int c = cell - 5;
    return c - c / 9;
}
inline int IndexToCell(int index) { return index + index / 8 + 5; }
inline bool IsPlayable(int cell) { return cell >= 5 && cell <= 39 && (cell - 4) % 9 != 0; }

// Reads a position text: character k (k = 0..31) is square k ('w' white
// man, 'W' white king, 'b' black man, 'B' black king, anything else empty),
// character 32 'w' puts White to move, anything else Black. The text is read
// only up to its terminator (a short text leaves the missing squares empty
// and Black to move) and never past 33 characters. Rebuilds the piece sets.
void SetupFromText(const char* text);

// Square names: "b8" .. "g1" (square number 1..32). Empty text for 0.
const char* SquareName(int squareNumber);

// Leaf count of the move tree from the current position (every capture
// sequence counted, two orders of the same captures twice).
uint64_t Perft(int depth);

// The move as the host writes it: the origin's name, for a capture ':' and
// the name of each captured square in capture order, then ':', then the
// destination's name (c3d4, c3:d4:e5). Written within size bytes.
void MoveToHostText(const CountedMove& m, char* out, size_t size);
// The short form of the search reports: "c3-d4" or "c3xe5".
void MoveToInfoText(const CountedMove& m, char* out, size_t size);

}  // namespace sov
