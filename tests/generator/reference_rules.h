// A deliberately plain reference for the generator's tests, written from the
// rules of the games alone: its own board (32 characters), its own move rules
// for every rule set, and a classic retrograde solver (successor counters and
// predecessor lists) over explicit positions keyed by their pieces.
//
// Positions are always seen from the side to move, called white, whose men
// move towards row 0 (squares 0..3) and are crowned there; squares are
// numbered 0..31 in PositionString order (0 = b8, 4 = a7, 31 = g1).
#pragma once

#include <stdint.h>

#include <array>
#include <string>
#include <vector>

namespace ref {

enum class Moves { Pool, Russian, Brazil, Checkers };
struct Rules {
    Moves moves;
    bool giveAway;  // a player without pieces or moves has won
};

// 'w' white man, 'W' white king, 'b' black man, 'B' black king, '.' empty.
struct Position {
    std::array<char, 32> sq;
    bool operator==(const Position&) const = default;
    bool operator<(const Position& o) const { return sq < o.sq; }
};

Position EmptyPosition();
// From 32 characters in square order.
Position PositionFromText(const char* text);
std::string PositionText(const Position& p);

// The position turned round (square s becomes 31 - s) with the colours
// swapped: the same game position seen by the other side.
Position Flip(const Position& p);

// The positions after each legal move of white (black then to move, not
// flipped), each once.
std::vector<Position> Successors(const Position& p, const Rules& rules);
// True when white has a capture.
bool HasCapture(const Position& p, const Rules& rules);
// Every position from which black, to move, reaches p by a non-capturing move
// that crowns nothing, whether or not black had a capture there (black to
// move, not flipped).
std::vector<Position> QuietPredecessorsOfBlack(const Position& p, const Rules& rules);

enum Value { Draw = 0, Win = 1, Loss = 2, Unknown = 3 };

// Values of every position of 2..maxPieces pieces (both sides with pieces),
// white to move.
class Solver {
public:
    // withPlies: also keep, for every position (at most three pieces), the
    // number of plies to the end of the game under best play: a win as soon
    // as possible, a loss as late as possible (0 for a draw and for a side
    // without moves).
    Solver(Rules rules, int maxPieces, bool withPlies = false);
    void Solve();
    Value ValueOf(const Position& p) const;
    int PliesOf(const Position& p) const;

private:
    void SolveClass(int n, const std::vector<std::array<int, 4>>& splits);
    void SolvePlies(int n, const std::vector<uint32_t>& keys, const std::vector<std::array<int, 4>>& splits);
    void Store(int n, uint32_t key, Value v);
    Value Stored(int n, uint32_t key) const;

    Rules rules_;
    int maxPieces_;
    std::vector<std::vector<uint8_t>> values_;  // per piece count, 2 bits per key
    bool withPlies_;
    std::vector<std::vector<uint16_t>> plies_;  // per piece count, per key
};

// Counts of the pieces by kind: white kings, black kings, white men, black men.
std::array<int, 4> KindCounts(const Position& p);

}  // namespace ref
