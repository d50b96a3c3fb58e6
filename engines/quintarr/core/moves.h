// Russian-draughts move generation on 64-bit square sets. Each move is listed
// as the whole Position it leads to (key included), with the move's path
// beside it: the origin, the landing square and the captured squares in the
// order they were taken. The list order is fixed (the transposition table
// keeps a best move as its index in the list):
//
// - quiet moves: men by direction (White NW then NE, Black SW then SE), each
//   pass in ascending order of the destination; then kings in ascending order
//   of their squares, directions NW, NE, SW, SE, nearest square first. A
//   crowning move goes to the head of the list, so the last one found comes
//   first;
// - captures: men in four passes by the direction of the first jump (NW, NE,
//   SE, SW), then kings (NW, NE, SW, SE); each continuation from a square
//   keeps the record's own slot for the first jump found and appends the
//   others at the end of the list.
//
// Rules: men step forwards and capture in all four directions, kings fly,
// capture is compulsory and goes on while it can (no majority rule), taken
// pieces stay on the board as obstacles until the move ends, a man that
// reaches its last row during a capture is crowned at once and goes on as a
// king, and a king that can go on capturing from some square behind a piece
// must stop on one of those squares.
#pragma once

#include <cstddef>

#include <vector>

#include "bitboard.h"

namespace quintarr {

// No capture can take more pieces than there are inner dark squares (18).
enum { kMaxCaptured = 24 };

struct MovePath {
    uint8_t from;   // bit number of the origin
    uint8_t to;     // bit number of the landing square (may equal from)
    uint8_t count;  // number of captured pieces
    uint8_t captured[kMaxCaptured];  // their bit numbers, in capture order
};

struct Move {
    Position pos;   // the position after the move
    MovePath path;
};

// A growable move list: it never overflows and never drops a move. A list
// kept for reuse keeps its storage between generator calls.
class MoveList {
public:
    MoveList() { moves_.reserve(64); }
    int Size() const { return static_cast<int>(moves_.size()); }
    Move& operator[](int i) { return moves_[static_cast<std::size_t>(i)]; }
    const Move& operator[](int i) const { return moves_[static_cast<std::size_t>(i)]; }
    void Clear() { moves_.clear(); }
    int Push(const Move& m) {
        moves_.push_back(m);
        return Size() - 1;
    }
    void PushFront(const Move& m) { moves_.insert(moves_.begin(), m); }
    // Moves entry i to the front, the entries before it shifting one place back.
    void MoveToFront(int i);

private:
    std::vector<Move> moves_;
};

// Each clears the list, writes the moves and returns their number.
int GenerateQuietMovesWhite(const Position& p, MoveList& list);
int GenerateQuietMovesBlack(const Position& p, MoveList& list);
int GenerateCapturesWhite(const Position& p, MoveList& list);
int GenerateCapturesBlack(const Position& p, MoveList& list);

inline int GenerateQuietMoves(const Position& p, int side, MoveList& list) {
    return side == kWhite ? GenerateQuietMovesWhite(p, list) : GenerateQuietMovesBlack(p, list);
}
inline int GenerateCaptures(const Position& p, int side, MoveList& list) {
    return side == kWhite ? GenerateCapturesWhite(p, list) : GenerateCapturesBlack(p, list);
}
// The legal moves of a side: its captures, or its quiet moves when it has
// none. *isCapture (when given) tells which.
int GenerateLegalMoves(const Position& p, int side, MoveList& list, bool* isCapture = nullptr);

// Leaf count of the move tree of the given depth (every capture order
// counted as a move of its own).
uint64_t Perft(const Position& p, int side, int depth);

}  // namespace quintarr
