// English checkers written out again for the tests, on a plain 8x8 grid and
// independent of the engine's board and generator: moves with their texts
// and the positions after them, a referee for returned move texts and two
// brute-force searches (forced wins by distance, material by minimax).
//
// Positions are PositionStrings: 32 square characters from b8 to g1, then
// the side to move.
#pragma once

#include <stdint.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace refck {

struct Move {
    std::string text;   // FullMoveText: from, ':' and each captured square, ':' landing
    std::string after;  // the position after the move, the other side to move
    int captures = 0;
};

// Row 0 is rank 8, column 0 file a; the dark squares have row + column odd.
inline int IndexOf(int row, int col) { return row * 4 + col / 2; }
inline void RowColOf(int index, int& row, int& col) {
    row = index / 4;
    col = (index % 4) * 2 + (row % 2 == 0 ? 1 : 0);
}
inline std::string NameOf(int row, int col) {
    return std::string(1, static_cast<char>('a' + col)) + static_cast<char>('8' - row);
}
inline bool OnBoard(int row, int col) { return row >= 0 && row < 8 && col >= 0 && col < 8; }

inline bool IsWhite(char c) { return c == 'w' || c == 'W'; }
inline bool IsBlack(char c) { return c == 'b' || c == 'B'; }
inline bool IsKing(char c) { return c == 'W' || c == 'B'; }

struct Grid {
    char sq[8][8];
    bool whiteToMove;
    explicit Grid(const std::string& pos) {
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) sq[r][c] = ' ';
        for (int i = 0; i < 32; ++i) {
            int r, c;
            RowColOf(i, r, c);
            sq[r][c] = pos[i];
        }
        whiteToMove = pos.size() > 32 && pos[32] == 'w';
    }
    std::string Text() const {
        std::string s(32, '.');
        for (int i = 0; i < 32; ++i) {
            int r, c;
            RowColOf(i, r, c);
            s[i] = sq[r][c];
        }
        s += whiteToMove ? 'w' : 'b';
        return s;
    }
};

inline std::vector<Move> Moves(const std::string& pos) {
    const Grid g(pos);
    const bool white = g.whiteToMove;
    auto own = [&](char c) { return white ? IsWhite(c) : IsBlack(c); };
    auto opp = [&](char c) { return white ? IsBlack(c) : IsWhite(c); };
    const int forward = white ? -1 : 1;
    const int lastRow = white ? 0 : 7;
    std::vector<Move> captures, quiet;

    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            const char piece = g.sq[r][c];
            if (!own(piece)) continue;
            const bool king = IsKing(piece);
            std::vector<std::pair<int, int>> dirs;
            for (int dr : {-1, 1})
                for (int dc : {-1, 1})
                    if (king || dr == forward) dirs.push_back({dr, dc});

            // Capture sequences: jumped pieces stay until the move ends and
            // are never jumped twice; the origin is empty meanwhile; a man
            // that lands on its last row is crowned and stops.
            struct Path {
                std::vector<std::pair<int, int>> taken;
            };
            Grid work = g;
            work.sq[r][c] = '.';
            std::function<void(int, int, bool, std::vector<std::pair<int, int>>&)> extend =
                [&](int rr, int cc, bool isKing, std::vector<std::pair<int, int>>& taken) {
                    bool any = false;
                    if (!(taken.size() > 0 && !isKing && !IsKing(piece) && rr == lastRow)) {
                        for (auto [dr, dc] : dirs) {
                            const int orow = rr + dr, ocol = cc + dc, lrow = rr + 2 * dr, lcol = cc + 2 * dc;
                            if (!OnBoard(lrow, lcol)) continue;
                            if (!opp(work.sq[orow][ocol])) continue;
                            if (std::find(taken.begin(), taken.end(), std::make_pair(orow, ocol)) != taken.end())
                                continue;
                            if (work.sq[lrow][lcol] != '.') continue;
                            any = true;
                            taken.push_back({orow, ocol});
                            extend(lrow, lcol, isKing, taken);
                            taken.pop_back();
                        }
                    }
                    if (!any && !taken.empty()) {
                        Grid after = g;
                        after.sq[r][c] = '.';
                        std::string text = NameOf(r, c);
                        for (auto [tr, tc] : taken) {
                            after.sq[tr][tc] = '.';
                            text += ":" + NameOf(tr, tc);
                        }
                        text += ":" + NameOf(rr, cc);
                        char moved = piece;
                        if (!king && rr == lastRow) moved = white ? 'W' : 'B';
                        after.sq[rr][cc] = moved;
                        after.whiteToMove = !white;
                        captures.push_back({text, after.Text(), static_cast<int>(taken.size())});
                    }
                };
            std::vector<std::pair<int, int>> taken;
            extend(r, c, king, taken);

            for (auto [dr, dc] : dirs) {
                const int tr = r + dr, tc = c + dc;
                if (!OnBoard(tr, tc) || g.sq[tr][tc] != '.') continue;
                Grid after = g;
                after.sq[r][c] = '.';
                after.sq[tr][tc] = (!king && tr == lastRow) ? (white ? 'W' : 'B') : piece;
                after.whiteToMove = !white;
                quiet.push_back({NameOf(r, c) + NameOf(tr, tc), after.Text(), 0});
            }
        }
    }
    return captures.empty() ? quiet : captures;
}

// The position after the move with that text, or "" when it is not legal.
inline std::string After(const std::string& pos, const std::string& text) {
    for (const Move& m : Moves(pos))
        if (m.text == text) return m.after;
    return "";
}

enum Outcome { Loss = -1, Unknown = 0, Win = 1 };

// Whether the side to move wins (the opponent is left without a move) or
// loses within the given number of plies, whatever the other side does.
inline int Solve(const std::string& pos, int plies) {
    const std::vector<Move> moves = Moves(pos);
    if (moves.empty()) return Loss;
    if (plies == 0) return Unknown;
    int best = Loss;
    for (const Move& m : moves) {
        const int r = -Solve(m.after, plies - 1);
        if (r == Win) return Win;
        best = std::max(best, r);
    }
    return best;
}

// Material for the side to move (man 100, king 130) after the best play of
// the given number of plies, captures compulsory; a side without a move
// counts as having lost everything (-10000).
inline int MaterialOf(const std::string& pos) {
    int m = 0;
    for (int i = 0; i < 32; ++i) {
        const char c = pos[i];
        const int v = IsKing(c) ? 130 : 100;
        if (IsWhite(c)) m += v;
        if (IsBlack(c)) m -= v;
    }
    return pos[32] == 'w' ? m : -m;
}

inline int MaterialMinimax(const std::string& pos, int plies) {
    const std::vector<Move> moves = Moves(pos);
    if (moves.empty()) return -10000;
    if (plies == 0) return MaterialOf(pos);
    int best = -100000;
    for (const Move& m : moves) best = std::max(best, -MaterialMinimax(m.after, plies - 1));
    return best;
}

// A random position with the given numbers of men and kings per side: no
// man on its own last row.
inline std::string RandomPosition(std::mt19937& rng, int whiteMen, int whiteKings, int blackMen, int blackKings,
                                  char side) {
    std::string s(32, '.');
    auto place = [&](char piece, int count) {
        for (int placed = 0; placed < count;) {
            const int i = static_cast<int>(rng() % 32);
            if (s[i] != '.') continue;
            if (piece == 'w' && i < 4) continue;
            if (piece == 'b' && i >= 28) continue;
            s[i] = piece;
            ++placed;
        }
    };
    place('w', whiteMen);
    place('W', whiteKings);
    place('b', blackMen);
    place('B', blackKings);
    return s + side;
}

}  // namespace refck
