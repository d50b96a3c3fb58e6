// The Pomix board: a 16-wide mailbox of 256 one-byte cells, piece counts,
// side to move, and the stack of ply records in which every ply keeps its
// move list and ordering data. The rule build is chosen at compile time by
// POMIX_RULES (1 Brazilian, 2 Russian, 3 pool).
//
// Everything is global state of the one engine instance.
#pragma once

#include <stdint.h>

#ifndef POMIX_RULES
#define POMIX_RULES 3
#endif

namespace pomix {

enum RuleBuild { kBrazil = 1, kRussian = 2, kPool = 3 };
inline constexpr int kRules = POMIX_RULES;

// Piece codes: bit 1 occupied, 2 white, 4 black, 8 king, 16 man.
enum : uint8_t {
    kEmpty = 0,
    kWhiteMan = 19,
    kBlackMan = 21,
    kWhiteKing = 11,
    kBlackKing = 13,
    kOff = 32,  // off the board, and laid over a piece already jumped
};
inline bool IsWhite(uint8_t c) { return (c & 2) != 0; }
inline bool IsBlack(uint8_t c) { return (c & 4) != 0; }
inline bool IsKing(uint8_t c) { return (c & 8) != 0; }

// A move never takes more pieces than there are on the board.
enum { kMaxCaptured = 31 };
// A ply's move list. The transposition table refers to a move by its index
// in the list, a byte, so only the first 255 moves can be stored there; the
// list itself holds more so that no legal move is ever dropped.
enum { kMaxMoves = 1024, kMaxHashMoveIndex = 255 };
// The list's capacity in use (kMaxMoves; tests lower it to reach the
// overflow path, which no position of the game is known to reach).
void SetListCapacity(int capacity);
enum { kPlies = 256 };

struct MoveRecord {
    uint8_t from;
    uint8_t to;
    uint8_t before;
    uint8_t after;
    uint8_t n;
    uint8_t captured[kMaxCaptured + 1];      // entries 1..n, capture order
    uint8_t capturedCode[kMaxCaptured + 1];  // entries 1..n
};

struct PlyRecord {
    MoveRecord moves[kMaxMoves + 1];  // entries 1..count
    uint16_t order[kMaxMoves + 1];    // entries 1..count
    uint32_t score[kMaxMoves + 1];    // by move index
    const MoveRecord* made;
    uint16_t count;
    uint8_t listReady;
    uint8_t overflow;  // the position had more moves than the list holds:
                       // the engine refuses to choose among them
    int32_t key1, key2, key3;
};

extern uint8_t Board[256];
extern uint8_t SquareIndex[32];
extern uint8_t SquareNumber[256];
extern uint8_t PositionOrderIndex[32];
extern uint8_t PieceKind[256];
extern uint8_t ProbeCodeWhite[256];
extern uint8_t ProbeCodeBlack[256];

extern uint8_t SideToMove;  // 1 white, 0 black
extern uint8_t WhiteCount;
extern uint8_t BlackCount;

extern PlyRecord PlyStack[kPlies];
extern int Ply;
extern int MaxPly;
extern uint64_t NodeCount;
inline PlyRecord& CurrentPly() { return PlyStack[Ply]; }

// Tables and the start position; resets the ply stack.
void InitBoard();
// Every cell off the board or empty, no pieces, white to move (for set-up).
void ClearBoard();
void ResetPlyStack();
// The board part of a position set-up from a PositionString: leading and
// trailing characters below 33 are dropped, a short text counts as padded
// with blanks (empty squares, white to move); 'w' 'W' 'b' 'B' place pieces,
// any other character leaves the square empty. Reads at most up to the
// text's end. Resets the ply stack.
void LoadPosition(const char* text);
// Before a move is made on the game board: the ply stack is reset when the
// next move would run past its end (the game's positions live on as marks in
// the transposition table, so nothing is lost).
void EnsureGamePlyRoom();

void MakeMove(int m);
inline void MakeOrderedMove(int k) { MakeMove(CurrentPly().order[k]); }
void UnmakeMove();

// Ordering routines on the current ply.
void RandomOrderScores();
void SortOrder();
void MoveToFront(int k);
void PromoteMove(int m);

// Generators (all write into the current ply record).
int GenerateMoves();
int GenerateCaptures();
int GeneratePromotions();
inline void ClearListReady() { CurrentPly().listReady = 0; }

// Square text ("c3") of a cell.
void SquareText(int cell, char* out);
// The cell of a square text's two characters, or 0 when they name none.
int CellOfSquare(char letter, char digit);
// FullMoveText of a move; out holds at least kMoveTextSize bytes.
enum { kMoveTextSize = 2 + 3 * kMaxCaptured + 3 };
void MoveText(const MoveRecord& m, char* out);

// The engine's pseudo-random generator (ordering noise and key drawing).
uint32_t Random32();
void SeedRandom(uint64_t seed);

uint64_t Perft(int depth);

}  // namespace pomix
