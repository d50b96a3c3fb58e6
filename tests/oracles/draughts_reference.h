// A deliberately plain Russian-draughts move generator, written for the tests
// from the rules alone and sharing nothing with the engine's generator but
// the square numbering of the position text. It works on an 8x8 array of
// square characters and follows each capture as a set of taken squares:
//
// - men step forwards and capture in all four directions; kings fly;
// - capture is compulsory and a capture goes on while it can; among several
//   captures the player chooses freely (no majority rule);
// - a king that has taken a piece may stop on any empty square beyond it,
//   but when the capture can go on from some of them, only those are allowed;
// - a man that reaches its last rank during a capture is crowned at once and
//   goes on capturing as a king;
// - taken pieces stay on the board until the move ends: they can be neither
//   jumped again nor passed over;
// - the moving piece's own origin counts as empty.
//
// The same generator also plays two related rule sets (Rules, Russian by
// default): pool draughts, where a man that reaches its last rank during a
// capture goes on capturing as a man and is crowned only where its move ends
// there, and Brazilian draughts, pool draughts in which only the captures
// that take the most pieces are legal.
//
// A move is its origin, its landing square and the pieces it takes in their
// order: two captures that take the same pieces in another order and end on
// the same square are two moves, while a king that takes a piece, could stop
// on one of several squares beyond it and goes on straight along the same
// line from any of them makes one move.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rref {

enum class Rules { Russian, Pool, Brazil };

// Square index: row * 8 + column, row 0 = rank 8, column 0 = file a.
struct Move {
    int from;
    int to;
    std::vector<int> taken;  // in capture order
    bool crowned;            // a man that ends the move as a king
    // Russian rules: the number of pieces a man had taken when it reached
    // its last rank and was crowned during the capture (-1 when it was not);
    // below taken.size() when it went on capturing as a king.
    int crownedAfter = -1;
};

// A man crowned in the course of a capture that goes on capturing as a king.
inline bool CrownsMidCapture(const Move& m) {
    return m.crownedAfter >= 0 && m.crownedAfter < static_cast<int>(m.taken.size());
}

struct Position {
    std::array<char, 64> sq;  // '.', 'w', 'W', 'b', 'B'
    bool whiteToMove;
};

inline bool IsDark(int row, int col) { return (row + col) % 2 == 1; }

// The dark squares in position-text order: rank 8 first, files a to h.
inline std::vector<int> DarkSquares() {
    std::vector<int> out;
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            if (IsDark(row, col)) out.push_back(row * 8 + col);
    return out;
}

inline Position FromText(const std::string& text) {
    Position p;
    p.sq.fill('.');
    const std::vector<int> dark = DarkSquares();
    for (int i = 0; i < 32; ++i) p.sq[dark[i]] = text[i];
    p.whiteToMove = text.size() > 32 && text[32] == 'w';
    return p;
}

inline std::string ToText(const Position& p) {
    std::string s;
    for (int s64 : DarkSquares()) s += p.sq[s64];
    s += p.whiteToMove ? 'w' : 'b';
    return s;
}

// A position text from pieces given as a piece letter and a square name
// ("wc3", "Bh8"), with the side to move's letter ('w' or 'b').
inline std::string PositionText(const std::vector<std::string>& pieces, char side) {
    std::string text(32, '.');
    const std::vector<int> dark = DarkSquares();
    for (const std::string& p : pieces) {
        const int s = ('8' - p[2]) * 8 + (p[1] - 'a');
        for (int i = 0; i < 32; ++i)
            if (dark[static_cast<size_t>(i)] == s) text[static_cast<size_t>(i)] = p[0];
    }
    return text + side;
}

inline std::string SquareText(int s) {
    return std::string(1, static_cast<char>('a' + s % 8)) + static_cast<char>('8' - s / 8);
}

// The move in the form "from:taken:...:to", or "fromto" for a quiet move,
// with "+" after a crowning.
inline std::string MoveText(const Move& m) {
    std::string s = SquareText(m.from);
    if (!m.taken.empty()) {
        for (int t : m.taken) s += ":" + SquareText(t);
        s += ":";
    }
    s += SquareText(m.to);
    if (m.crowned) s += "+";
    return s;
}

// The move's text as the host and the engines write it: MoveText without
// the "+" of a crowning.
inline std::string EngineText(const Move& m) {
    std::string s = MoveText(m);
    if (!s.empty() && s.back() == '+') s.pop_back();
    return s;
}

// The move of `moves` whose EngineText is `text`, or null.
inline const Move* FindByEngineText(const std::vector<Move>& moves, const std::string& text) {
    for (const Move& m : moves)
        if (EngineText(m) == text) return &m;
    return nullptr;
}

class Generator {
public:
    explicit Generator(const Position& p, Rules rules = Rules::Russian)
        : p_(p), white_(p.whiteToMove), rules_(rules) {}

    std::vector<Move> Captures() {
        out_.clear();
        for (int s = 0; s < 64; ++s) {
            if (!Own(s)) continue;
            origin_ = s;
            const bool king = p_.sq[s] == 'W' || p_.sq[s] == 'B';
            std::vector<int> taken;
            Follow(s, king, !king, -1, taken);
        }
        origin_ = -1;
        // Stopping on different squares of a straight line before taking on
        // along it makes the same move; keep the first of each.
        std::vector<Move> moves;
        for (const Move& m : out_) {
            const bool seen = std::any_of(moves.begin(), moves.end(), [&](const Move& n) {
                return n.from == m.from && n.to == m.to && n.taken == m.taken;
            });
            if (!seen) moves.push_back(m);
        }
        if (rules_ == Rules::Brazil) {
            size_t most = 0;
            for (const Move& m : moves) most = std::max(most, m.taken.size());
            moves.erase(std::remove_if(moves.begin(), moves.end(), [&](const Move& m) { return m.taken.size() < most; }),
                        moves.end());
        }
        return moves;
    }

    std::vector<Move> QuietMoves() {
        std::vector<Move> moves;
        for (int s = 0; s < 64; ++s) {
            if (!Own(s)) continue;
            const bool king = p_.sq[s] == 'W' || p_.sq[s] == 'B';
            for (const auto& d : kDirections) {
                if (!king && d[0] != (white_ ? -1 : 1)) continue;
                int r = s / 8 + d[0], c = s % 8 + d[1];
                while (r >= 0 && r < 8 && c >= 0 && c < 8 && p_.sq[r * 8 + c] == '.') {
                    moves.push_back({s, r * 8 + c, {}, !king && LastRank(r * 8 + c)});
                    if (!king) break;
                    r += d[0];
                    c += d[1];
                }
            }
        }
        return moves;
    }

    std::vector<Move> LegalMoves() {
        std::vector<Move> moves = Captures();
        return moves.empty() ? QuietMoves() : moves;
    }

private:
    static constexpr int kDirections[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

    struct Option {
        int taken;
        std::vector<int> landings;
    };

    bool Own(int s) const {
        const char ch = p_.sq[s];
        return white_ ? (ch == 'w' || ch == 'W') : (ch == 'b' || ch == 'B');
    }
    bool Empty(int s) const { return s == origin_ || p_.sq[s] == '.'; }
    static bool Contains(const std::vector<int>& v, int s) { return std::find(v.begin(), v.end(), s) != v.end(); }
    bool Takeable(int s, const std::vector<int>& taken) const {
        const char ch = p_.sq[s];
        const bool enemy = white_ ? (ch == 'b' || ch == 'B') : (ch == 'w' || ch == 'W');
        return enemy && s != origin_ && !Contains(taken, s);
    }
    bool LastRank(int s) const { return white_ ? s / 8 == 0 : s / 8 == 7; }

    // The captures the piece could make next from square s.
    std::vector<Option> Options(int s, bool king, const std::vector<int>& taken) const {
        std::vector<Option> options;
        for (const auto& d : kDirections) {
            int r = s / 8 + d[0], c = s % 8 + d[1];
            if (king)
                while (r >= 0 && r < 8 && c >= 0 && c < 8 && Empty(r * 8 + c)) {
                    r += d[0];
                    c += d[1];
                }
            if (!(r >= 0 && r < 8 && c >= 0 && c < 8) || !Takeable(r * 8 + c, taken)) continue;
            Option o{r * 8 + c, {}};
            r += d[0];
            c += d[1];
            while (r >= 0 && r < 8 && c >= 0 && c < 8 && Empty(r * 8 + c)) {
                o.landings.push_back(r * 8 + c);
                if (!king) break;
                r += d[0];
                c += d[1];
            }
            if (!o.landings.empty()) options.push_back(o);
        }
        return options;
    }

    // Whether the piece is a king after landing there: under Russian rules a
    // man is crowned on its last rank at once, under the others only where
    // its move ends (see the caller).
    bool KingAfterLanding(bool king, int landing) const {
        return king || (rules_ == Rules::Russian && LastRank(landing));
    }

    void Follow(int s, bool king, bool startedAsMan, int crownedAfter, std::vector<int>& taken) {
        for (const Option& o : Options(s, king, taken)) {
            taken.push_back(o.taken);
            std::vector<bool> goesOn;
            bool anyGoesOn = false;
            for (int landing : o.landings) {
                const bool kingThere = KingAfterLanding(king, landing);
                goesOn.push_back(!Options(landing, kingThere, taken).empty());
                anyGoesOn = anyGoesOn || goesOn.back();
            }
            for (size_t i = 0; i < o.landings.size(); ++i) {
                const int landing = o.landings[i];
                const bool kingThere = KingAfterLanding(king, landing);
                const int crowning =
                    !king && kingThere && crownedAfter < 0 ? static_cast<int>(taken.size()) : crownedAfter;
                if (goesOn[i])
                    Follow(landing, kingThere, startedAsMan, crowning, taken);
                else if (!anyGoesOn)
                    out_.push_back({origin_, landing, taken, startedAsMan && (kingThere || LastRank(landing)),
                                    crowning});
            }
            taken.pop_back();
        }
    }

    Position p_;
    bool white_;
    Rules rules_;
    int origin_ = -1;
    std::vector<Move> out_;
};

inline Position Apply(const Position& p, const Move& m) {
    Position q = p;
    const char piece = p.sq[m.from];
    for (int t : m.taken) q.sq[t] = '.';
    q.sq[m.from] = '.';
    q.sq[m.to] = m.crowned ? (p.whiteToMove ? 'W' : 'B') : piece;
    q.whiteToMove = !p.whiteToMove;
    return q;
}

inline uint64_t Perft(const Position& p, int depth, Rules rules = Rules::Russian) {
    if (depth == 0) return 1;
    const std::vector<Move> moves = Generator(p, rules).LegalMoves();
    if (depth == 1) return moves.size();
    uint64_t total = 0;
    for (const Move& m : moves) total += Perft(Apply(p, m), depth - 1, rules);
    return total;
}


// Material from the side to move's view: a man 1, a king 3.
inline int Material(const Position& p) {
    int v = 0;
    for (char c : p.sq) {
        const int worth = (c == 'W' || c == 'B') ? 3 : (c == 'w' || c == 'b') ? 1 : 0;
        const bool white = c == 'w' || c == 'W';
        if (worth) v += (white == p.whiteToMove) ? worth : -worth;
    }
    return v;
}

// Plain minimax of material `depth` plies deep (a side without a move has
// lost: -100), from the side to move's view.
inline int MaterialMinimax(const Position& p, int depth) {
    const std::vector<Move> moves = Generator(p).LegalMoves();
    if (moves.empty()) return -100;
    if (depth == 0) return Material(p);
    int best = -1000;
    for (const Move& m : moves) best = std::max(best, -MaterialMinimax(Apply(p, m), depth - 1));
    return best;
}

}  // namespace rref
