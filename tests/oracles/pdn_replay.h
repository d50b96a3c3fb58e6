// An independent reader of the games in games.pdn and a referee of its own,
// written here from the rules and the notation and sharing no code with the
// host: it splits the file into games (tag pairs, then the move line),
// replays each game's moves from its FEN tag with a plain move generator on
// an 8x8 array, and says whether every move was legal, the game went on
// exactly until it was over, and the result fits the final position.
//
// The rules: men step one square forward and capture in all four
// directions; kings fly and capture at any distance; capture is compulsory
// and only complete sequences are moves; captured pieces stay on the board
// until the move ends (they block and cannot be taken twice); a man is
// crowned only where its move ends on the last rank. A match game is over
// when the side to move has no move (it lost), or by the draw rule on quiet
// king moves (30 in a row, or 8 with at most two pieces a side and a king
// on each side).
//
// A move in the game file names only its origin and landing square, so
// where several sequences fit, every one of them is followed.
#pragma once

#include <ctype.h>
#include <string.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace pdn_replay {

// ---- The file ------------------------------------------------------------------------

struct Game {
    std::vector<std::pair<std::string, std::string>> tags;
    std::vector<std::string> moves;  // "c3-d4", "c3:e5"
    std::string termination;

    std::string Tag(const std::string& name) const {
        for (const auto& tag : tags) {
            if (tag.first == name) return tag.second;
        }
        return "";
    }
};

// Splits the text into games: a game begins at its first tag line; every
// line that is not a tag line belongs to the move text of the game.
inline std::vector<Game> ReadGames(const std::string& text) {
    std::vector<Game> games;
    std::istringstream lines(text);
    std::string line;
    bool inMoves = true;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            if (inMoves) games.emplace_back();
            inMoves = false;
            size_t blank = line.find(' ');
            size_t open = line.find('"');
            size_t close = line.rfind('"');
            if (blank == std::string::npos || open == std::string::npos || close <= open) continue;
            games.back().tags.emplace_back(line.substr(1, blank - 1), line.substr(open + 1, close - open - 1));
            continue;
        }
        if (games.empty()) continue;
        inMoves = true;
        std::istringstream tokens(line);
        std::string token;
        while (tokens >> token) {
            if (token == "*" || token == "1-0" || token == "0-1" || token == "1/2-1/2") {
                games.back().termination = token;
            } else if (token.back() == '.') {
                continue;  // a move number
            } else {
                games.back().moves.push_back(token);
            }
        }
    }
    return games;
}

// ---- The referee ---------------------------------------------------------------------

// x = file (0 = a), y = rank (0 = rank 1); '.' empty, 'w' 'W' 'b' 'B'.
struct Position {
    char sq[8][8];
    bool whiteToMove;
    int quietKingMoves;

    bool operator<(const Position& o) const {
        int c = memcmp(sq, o.sq, sizeof sq);
        if (c != 0) return c < 0;
        if (whiteToMove != o.whiteToMove) return whiteToMove < o.whiteToMove;
        return quietKingMoves < o.quietKingMoves;
    }
};

struct Square {
    int x, y;
    bool operator==(const Square& o) const { return x == o.x && y == o.y; }
};

struct Move {
    Square from, to;
    std::vector<Square> taken;
};

inline bool Inside(int x, int y) { return x >= 0 && x < 8 && y >= 0 && y < 8; }
inline bool Mine(char c, bool white) { return white ? (c == 'w' || c == 'W') : (c == 'b' || c == 'B'); }
inline bool Theirs(char c, bool white) { return c != '.' && c != ' ' && !Mine(c, white); }
inline bool IsKing(char c) { return c == 'W' || c == 'B'; }

// Square number 1-32 (PDN) to coordinates: square 1 is b8, 4 is h8, 5 is a7.
inline Square FromNumber(int n) {
    int i = n - 1;
    int row = i / 4;  // 0 = rank 8
    return Square{2 * (i % 4) + (row % 2 == 0 ? 1 : 0), 7 - row};
}

inline bool ParsePosition(const std::string& fen, Position* out) {
    Position p;
    for (auto& column : p.sq)
        for (char& c : column) c = ' ';
    for (int n = 1; n <= 32; ++n) {
        Square s = FromNumber(n);
        p.sq[s.x][s.y] = '.';
    }
    p.quietKingMoves = 0;
    if (fen.empty()) {
        for (int n = 1; n <= 12; ++n) p.sq[FromNumber(n).x][FromNumber(n).y] = 'b';
        for (int n = 21; n <= 32; ++n) p.sq[FromNumber(n).x][FromNumber(n).y] = 'w';
        p.whiteToMove = true;
        *out = p;
        return true;
    }
    if (fen[0] != 'W' && fen[0] != 'B') return false;
    p.whiteToMove = fen[0] == 'W';
    std::istringstream parts(fen.substr(1));
    std::string part;
    while (std::getline(parts, part, ':')) {
        if (part.empty()) continue;
        bool white = part[0] == 'W';
        std::istringstream items(part.substr(1));
        std::string item;
        while (std::getline(items, item, ',')) {
            if (item.empty()) continue;
            bool king = item[0] == 'K';
            int n = std::stoi(king ? item.substr(1) : item);
            if (n < 1 || n > 32) return false;
            Square s = FromNumber(n);
            p.sq[s.x][s.y] = white ? (king ? 'W' : 'w') : (king ? 'B' : 'b');
        }
    }
    *out = p;
    return true;
}

const int kDirections[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};

// Every complete continuation of a capture from `at` that takes at least
// one more piece (the mover's origin already empty on b), after the pieces
// in `taken`; empty when the capture cannot go on.
inline std::vector<Move> Extend(const Position& b, bool white, bool king, Square from, Square at,
                                const std::vector<Square>& taken) {
    std::vector<Move> out;
    for (const auto& d : kDirections) {
        int tx = at.x + d[0], ty = at.y + d[1];
        if (king) {
            while (Inside(tx, ty) && b.sq[tx][ty] == '.') tx += d[0], ty += d[1];
        }
        if (!Inside(tx, ty) || !Theirs(b.sq[tx][ty], white)) continue;
        if (std::find(taken.begin(), taken.end(), Square{tx, ty}) != taken.end()) continue;
        std::vector<Square> landings;
        for (int lx = tx + d[0], ly = ty + d[1]; Inside(lx, ly) && b.sq[lx][ly] == '.'; lx += d[0], ly += d[1]) {
            landings.push_back(Square{lx, ly});
            if (!king) break;
        }
        if (landings.empty()) continue;
        std::vector<Square> more = taken;
        more.push_back(Square{tx, ty});
        // The piece lands only where it can capture on, if it can anywhere.
        std::vector<Move> goingOn;
        for (Square s : landings) {
            std::vector<Move> sub = Extend(b, white, king, from, s, more);
            goingOn.insert(goingOn.end(), sub.begin(), sub.end());
        }
        if (!goingOn.empty()) {
            out.insert(out.end(), goingOn.begin(), goingOn.end());
        } else {
            for (Square s : landings) out.push_back(Move{from, s, more});
        }
    }
    return out;
}

inline std::vector<Move> LegalMoves(const Position& p) {
    bool white = p.whiteToMove;
    std::vector<Move> captures, quiet;
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) {
            char c = p.sq[x][y];
            if (!Mine(c, white)) continue;
            bool king = IsKing(c);
            Position b = p;
            b.sq[x][y] = '.';
            std::vector<Move> sequences = Extend(b, white, king, Square{x, y}, Square{x, y}, {});
            captures.insert(captures.end(), sequences.begin(), sequences.end());
            for (const auto& d : kDirections) {
                if (!king && d[1] != (white ? 1 : -1)) continue;
                for (int tx = x + d[0], ty = y + d[1]; Inside(tx, ty) && p.sq[tx][ty] == '.';
                     tx += d[0], ty += d[1]) {
                    quiet.push_back(Move{Square{x, y}, Square{tx, ty}, {}});
                    if (!king) break;
                }
            }
        }
    }
    return captures.empty() ? quiet : captures;
}

inline Position After(const Position& p, const Move& m) {
    Position q = p;
    char piece = q.sq[m.from.x][m.from.y];
    q.sq[m.from.x][m.from.y] = '.';
    for (Square s : m.taken) q.sq[s.x][s.y] = '.';
    if (piece == 'w' && m.to.y == 7) piece = 'W';
    if (piece == 'b' && m.to.y == 0) piece = 'B';
    q.sq[m.to.x][m.to.y] = piece;
    q.quietKingMoves = (IsKing(p.sq[m.from.x][m.from.y]) && m.taken.empty()) ? p.quietKingMoves + 1 : 0;
    q.whiteToMove = !p.whiteToMove;
    return q;
}

// The result of a position of a match game: "" while the game goes on.
inline std::string Verdict(const Position& p) {
    int pieces[2] = {0, 0};
    bool kings[2] = {false, false};
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) {
            char c = p.sq[x][y];
            if (c == '.' || c == ' ') continue;
            int side = Mine(c, true) ? 0 : 1;
            ++pieces[side];
            kings[side] = kings[side] || IsKing(c);
        }
    }
    if (p.quietKingMoves >= 30) return "1/2-1/2";
    if (p.quietKingMoves >= 8 && pieces[0] <= 2 && pieces[1] <= 2 && kings[0] && kings[1]) return "1/2-1/2";
    if (LegalMoves(p).empty()) return p.whiteToMove ? "0-1" : "1-0";
    return "";
}

inline bool ParseSquareName(const std::string& text, size_t at, Square* out) {
    if (text.size() < at + 2) return false;
    char f = text[at], r = text[at + 1];
    if (f < 'a' || f > 'h' || r < '1' || r > '8') return false;
    *out = Square{f - 'a', r - '1'};
    return true;
}

// Replays one game. Empty when every move was legal, the game was not over
// before its last move, and the final position gives the recorded result;
// otherwise what went wrong.
inline std::string Referee(const Game& game) {
    Position start;
    if (!ParsePosition(game.Tag("FEN"), &start)) return "bad FEN tag " + game.Tag("FEN");
    std::set<Position> positions = {start};
    for (size_t ply = 0; ply < game.moves.size(); ++ply) {
        const std::string& token = game.moves[ply];
        Square from, to;
        if (token.size() != 5 || !ParseSquareName(token, 0, &from) || !ParseSquareName(token, 3, &to) ||
            (token[2] != '-' && token[2] != ':'))
            return "move " + std::to_string(ply + 1) + " is not a move text: " + token;
        bool capture = token[2] == ':';
        std::set<Position> next;
        for (const Position& p : positions) {
            if (!Verdict(p).empty()) continue;  // the game would have ended here
            for (const Move& m : LegalMoves(p)) {
                if (m.from == from && m.to == to && m.taken.empty() != capture) next.insert(After(p, m));
            }
        }
        if (next.empty()) return "move " + std::to_string(ply + 1) + " (" + token + ") is not legal";
        positions = std::move(next);
    }
    for (const Position& p : positions) {
        if (Verdict(p) == game.termination && game.termination == game.Tag("Result")) return "";
    }
    return "the final position does not give the result " + game.termination;
}

}  // namespace pdn_replay
