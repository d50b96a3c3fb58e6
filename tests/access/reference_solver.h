// A small, plain reference solver for the end-to-end tests of the access
// library: the win/loss/draw value of every position of up to four (or so)
// pieces, for either colour to move, under the rules of one rule set.
//
// It shares nothing with the generator or the library: positions are kept in
// real colours (white's men move towards squares 0..3, black's towards
// 28..31), with a move generator of its own on row/column coordinates, and
// values are found by counting back from the positions settled at once (no
// move, or a capture into the solved smaller tables) along quiet moves; what
// is still open then is a draw. Positions are stored per split of kings and
// men under a plain combinatorial key of their squares.
#pragma once

#include <stdint.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace refsolver {

// How a man that reaches the far row during a capture goes on.
enum class Crowning {
    AtEnd,     // it goes on as a man; crowned only where the capture ends
    Continue,  // crowned at once, it goes on capturing as a king
    Stop,      // crowned, and the move ends there
};

struct Rules {
    bool flyingKings;          // kings move and capture over any distance
    bool menCaptureBackwards;  // men capture in all four directions
    Crowning crowning;
    bool majority;  // only the captures that take the most pieces are legal
    bool giveAway;  // a side without pieces or moves has won
};

inline Rules RulesOf(const std::string& rule) {
    if (rule == "pool") return {true, true, Crowning::AtEnd, false, false};
    if (rule == "brazil") return {true, true, Crowning::AtEnd, true, false};
    if (rule == "russian") return {true, true, Crowning::Continue, false, false};
    if (rule == "russianlosers") return {true, true, Crowning::Continue, false, true};
    if (rule == "checkers") return {false, false, Crowning::Stop, false, false};
    if (rule == "checkerslosers") return {false, false, Crowning::Stop, false, true};
    throw std::invalid_argument("no rules for " + rule);
}

// Cell contents: white positive, black negative; men 1, kings 2.
enum : int8_t { Empty = 0, WhiteMan = 1, WhiteKing = 2, BlackMan = -1, BlackKing = -2 };
using Cells = std::array<int8_t, 32>;

enum Value : uint8_t { Open = 0, Win = 1, Loss = 2, Draw = 3, NotAPosition = 4 };

// Square s: row s / 4 (row 0 is rank 8), column 2 * (s % 4) + 1 on even rows
// and 2 * (s % 4) on odd rows.
inline int RowOf(int s) { return s / 4; }
inline int ColumnOf(int s) { return RowOf(s) % 2 == 0 ? 2 * (s % 4) + 1 : 2 * (s % 4); }
inline int SquareAt(int row, int column) {
    if (row < 0 || row > 7 || column < 0 || column > 7 || (row + column) % 2 == 0) return -1;
    return row * 4 + column / 2;
}
// The four diagonal directions: (row step, column step).
constexpr int kDirRow[4] = {-1, -1, 1, 1};
constexpr int kDirColumn[4] = {-1, 1, -1, 1};
struct NeighbourTable {
    int8_t next[32][4];
    NeighbourTable() {
        for (int s = 0; s < 32; ++s)
            for (int d = 0; d < 4; ++d)
                next[s][d] = static_cast<int8_t>(SquareAt(RowOf(s) + kDirRow[d], ColumnOf(s) + kDirColumn[d]));
    }
};
inline int Neighbour(int s, int d) {
    static const NeighbourTable table;
    return s < 0 ? -1 : table.next[s][d];
}

struct Move {
    int from;
    int to;
    uint32_t captured;  // squares taken
    bool endsAsKing;
};

class MoveGenerator {
public:
    // Fills moves with every legal move of the side (1 white, -1 black).
    MoveGenerator(const Rules& rules, const Cells& cells, int side, std::vector<Move>& moves)
        : rules_(rules), cells_(cells), side_(side), moves_(moves) {
        Generate();
    }

private:
    void Generate() {
        moves_.clear();
        for (int s = 0; s < 32; ++s) {
            if (cells_[s] * side_ <= 0) continue;
            from_ = s;
            const int8_t piece = cells_[s];
            cells_[s] = Empty;  // the piece may pass over or return to its square
            if (piece * side_ == 2)
                KingCaptures(s, 0);
            else
                ManCaptures(s, 0);
            cells_[s] = piece;
        }
        if (!moves_.empty()) {
            if (rules_.majority) {
                int best = 0;
                for (const Move& m : moves_) best = std::max(best, __builtin_popcount(m.captured));
                size_t kept = 0;
                for (const Move& m : moves_)
                    if (__builtin_popcount(m.captured) == best) moves_[kept++] = m;
                moves_.resize(kept);
            }
            return;
        }
        for (int s = 0; s < 32; ++s) {
            if (cells_[s] * side_ <= 0) continue;
            const bool king = cells_[s] * side_ == 2;
            for (int d = 0; d < 4; ++d) {
                if (!king && !Forward(d)) continue;
                for (int t = Neighbour(s, d); t >= 0 && cells_[t] == Empty; t = Neighbour(t, d)) {
                    moves_.push_back({s, t, 0, king || RowOf(t) == CrownRow()});
                    if (!king || !rules_.flyingKings) break;
                }
            }
        }
    }

    bool Forward(int d) const { return kDirRow[d] == -side_; }
    int CrownRow() const { return side_ > 0 ? 0 : 7; }
    bool Capturable(int s, uint32_t taken) const { return cells_[s] * side_ < 0 && !(taken & (1u << s)); }
    void Emit(int to, uint32_t taken, bool king) { moves_.push_back({from_, to, taken, king}); }

    // A man on s with the pieces taken so far; true when it could capture.
    bool ManCaptures(int s, uint32_t taken) {
        bool any = false;
        for (int d = 0; d < 4; ++d) {
            if (!rules_.menCaptureBackwards && !Forward(d)) continue;
            const int over = Neighbour(s, d);
            const int to = Neighbour(over, d);
            if (over < 0 || to < 0 || !Capturable(over, taken) || cells_[to] != Empty) continue;
            any = true;
            const uint32_t now = taken | (1u << over);
            if (RowOf(to) == CrownRow()) {
                switch (rules_.crowning) {
                    case Crowning::AtEnd:
                        if (!ManCaptures(to, now)) Emit(to, now, true);
                        break;
                    case Crowning::Continue:
                        if (!KingCaptures(to, now)) Emit(to, now, true);
                        break;
                    case Crowning::Stop:
                        Emit(to, now, true);
                        break;
                }
            } else if (!ManCaptures(to, now)) {
                Emit(to, now, false);
            }
        }
        return any;
    }

    // A king on s; true when it could capture. Where a capture can go on from
    // some landing square, it must.
    bool KingCaptures(int s, uint32_t taken) {
        bool any = false;
        for (int d = 0; d < 4; ++d) {
            int over = Neighbour(s, d);
            if (rules_.flyingKings)
                while (over >= 0 && cells_[over] == Empty) over = Neighbour(over, d);
            if (over < 0 || !Capturable(over, taken)) continue;
            int landings[8];
            int count = 0;
            for (int t = Neighbour(over, d); t >= 0 && cells_[t] == Empty; t = Neighbour(t, d)) {
                landings[count++] = t;
                if (!rules_.flyingKings) break;
            }
            if (count == 0) continue;
            any = true;
            const uint32_t now = taken | (1u << over);
            bool goesOn = false;
            for (int i = 0; i < count; ++i)
                if (KingCaptures(landings[i], now)) goesOn = true;
            if (!goesOn)
                for (int i = 0; i < count; ++i) Emit(landings[i], now, true);
        }
        return any;
    }

    const Rules& rules_;
    Cells cells_;
    int side_;
    int from_ = -1;
    std::vector<Move>& moves_;
};

inline Cells Play(const Cells& cells, const Move& m) {
    Cells next = cells;
    const int8_t piece = next[m.from];
    next[m.from] = Empty;
    for (uint32_t taken = m.captured; taken != 0; taken &= taken - 1) next[__builtin_ctz(taken)] = Empty;
    next[m.to] = m.endsAsKing ? static_cast<int8_t>(piece > 0 ? WhiteKing : BlackKing) : piece;
    return next;
}

// Values of every position of 2..maxPieces pieces with both colours present.
class Solver {
public:
    Solver(const Rules& rules, int maxPieces) : rules_(rules) {
        for (int n = 2; n <= maxPieces; ++n) SolvePieceCount(n);
    }

    // The value for the side to move (1 white, -1 black).
    Value ValueOf(const Cells& cells, int side) const {
        const Located at = Locate(cells);
        const int mover = side > 0 ? at.white : at.black;
        const int other = side > 0 ? at.black : at.white;
        if (mover == 0) return rules_.giveAway ? Win : Loss;
        if (other == 0) return rules_.giveAway ? Loss : Win;
        if (!at.table) throw std::out_of_range("position outside the solved piece counts");
        return static_cast<Value>((*at.table)[side > 0 ? 0 : 1][at.key]);
    }

    // Calls visit(cells) for every legal placement of the split with kings
    // and men of white and black (wk, bk, wm, bm).
    template <typename Visit>
    static void ForEachPlacement(int wk, int bk, int wm, int bm, Visit visit) {
        Cells cells{};
        const int8_t kinds[4] = {WhiteKing, BlackKing, WhiteMan, BlackMan};
        const int counts[4] = {wk, bk, wm, bm};
        Place(cells, kinds, counts, 0, 0, 0, visit);
    }

private:
    using Table = std::array<std::vector<uint8_t>, 2>;  // white to move, black to move
    using Split = std::array<int, 4>;                   // wk, bk, wm, bm

    static int SplitCode(const Split& sp) {
        for (int c : sp)
            if (c > 6) return 0;  // no such table (the empty split's slot)
        return ((sp[0] * 7 + sp[1]) * 7 + sp[2]) * 7 + sp[3];
    }

    template <typename Visit>
    static void Place(Cells& cells, const int8_t* kinds, const int* counts, int kind, int placed, int start,
                      Visit& visit) {
        if (kind == 4) {
            visit(static_cast<const Cells&>(cells));
            return;
        }
        if (placed == counts[kind]) {
            Place(cells, kinds, counts, kind + 1, 0, 0, visit);
            return;
        }
        for (int s = start; s < 32; ++s) {
            if (cells[s] != Empty) continue;
            if (kinds[kind] == WhiteMan && RowOf(s) == 0) continue;
            if (kinds[kind] == BlackMan && RowOf(s) == 7) continue;
            cells[s] = kinds[kind];
            Place(cells, kinds, counts, kind, placed + 1, s + 1, visit);
            cells[s] = Empty;
        }
    }

    // The table of a position's split (null when there is none) and the
    // position's key in it, with the pieces of each colour.
    struct Located {
        const Table* table;
        uint32_t key;
        int white, black;
    };
    Located Locate(const Cells& cells) const {
        int counts[4] = {0, 0, 0, 0};
        int8_t squares[4][8];
        bool listed = true;
        for (int s = 0; s < 32; ++s) {
            if (cells[s] == Empty) continue;
            const int k = KindOf(cells[s]);
            if (counts[k] < 8)
                squares[k][counts[k]] = static_cast<int8_t>(s);
            else
                listed = false;
            ++counts[k];
        }
        const int white = counts[0] + counts[2], black = counts[1] + counts[3];
        if (!listed) return {nullptr, 0, white, black};
        const Table* table = tables_[SplitCode({counts[0], counts[1], counts[2], counts[3]})].get();
        return {table, KeyOf(squares, counts), white, black};
    }

    // Kinds in key order: white kings, black kings, white men, black men.
    static int KindOf(int8_t c) { return c == WhiteKing ? 0 : c == BlackKing ? 1 : c == WhiteMan ? 2 : 3; }
    // The squares a kind can stand on, counted from its lowest: kings
    // anywhere, white men on 4..31, black men on 0..27.
    static int Places(int k) { return k < 2 ? 32 : 28; }
    static int Offset(int k) { return k == 2 ? 4 : 0; }

    static uint32_t Choose(int n, int k) {
        static const auto table = [] {
            std::array<std::array<uint32_t, 8>, 33> c{};
            for (int r = 0; r <= 32; ++r) {
                c[r][0] = 1;
                for (int j = 1; j < 8; ++j) c[r][j] = r == 0 ? 0 : c[r - 1][j - 1] + c[r - 1][j];
            }
            return c;
        }();
        return k < 0 || n < 0 ? 0 : table[n][k];
    }

    // A position's key: per kind the colex rank of its ascending squares
    // (the sum of C(v_i, i + 1)), the kinds joined in mixed radix.
    static uint32_t KeyOf(const int8_t (*squares)[8], const int* counts) {
        uint32_t key = 0;
        for (int k = 0; k < 4; ++k) {
            uint32_t rank = 0;
            for (int i = 0; i < counts[k]; ++i) rank += Choose(squares[k][i] - Offset(k), i + 1);
            key = key * Choose(Places(k), counts[k]) + rank;
        }
        return key;
    }
    static uint32_t KeyCount(const Split& split) {
        uint32_t keys = 1;
        for (int k = 0; k < 4; ++k) keys *= Choose(Places(k), split[k]);
        return keys;
    }

    // The value, for the opponent to move, of the position after move m.
    // Worked out from the position's few pieces rather than from its 32
    // squares: this is the solver's innermost step.
    Value SuccessorValue(const int8_t* squares, const int8_t* contents, int count, const Move& m, int opponent) const {
        int8_t bySquare[4][8];
        int counts[4] = {0, 0, 0, 0};
        int own = 0, other = 0;
        for (int i = 0; i < count; ++i) {
            int s = squares[i];
            int8_t c = contents[i];
            if (m.captured & (1u << s)) continue;
            if (s == m.from) {
                s = m.to;
                if (m.endsAsKing) c = c > 0 ? WhiteKing : BlackKing;
            }
            (c * opponent > 0 ? own : other) += 1;
            const int k = KindOf(c);
            int j = counts[k]++;
            while (j > 0 && bySquare[k][j - 1] > s) {
                bySquare[k][j] = bySquare[k][j - 1];
                --j;
            }
            bySquare[k][j] = static_cast<int8_t>(s);
        }
        if (own == 0) return rules_.giveAway ? Win : Loss;
        if (other == 0) return rules_.giveAway ? Loss : Win;
        const Table* table = tables_[SplitCode({counts[0], counts[1], counts[2], counts[3]})].get();
        if (!table) throw std::out_of_range("position outside the solved piece counts");
        return static_cast<Value>((*table)[opponent > 0 ? 0 : 1][KeyOf(bySquare, counts)]);
    }

    // The value of a position whose side to move must capture, from the
    // values of the positions its captures lead to (all of fewer pieces,
    // so already solved).
    Value ValueByCaptures(const Cells& cells, const std::vector<Move>& captures, int side) const {
        int8_t squares[32], contents[32];
        int count = 0;
        for (int s = 0; s < 32; ++s) {
            if (cells[s] == Empty) continue;
            squares[count] = static_cast<int8_t>(s);
            contents[count++] = cells[s];
        }
        bool drawn = false;
        for (const Move& m : captures) {
            const Value v = SuccessorValue(squares, contents, count, m, -side);
            if (v == Loss) return Win;
            if (v == Draw) drawn = true;
        }
        return drawn ? Draw : Loss;
    }

    // A position of the piece count being solved, packed: the key, the side
    // to move (bit 25) and the split's place in the list of splits (bits 26+).
    static uint32_t Pack(uint32_t key, int sideIndex, int split) {
        return key | static_cast<uint32_t>(sideIndex) << 25 | static_cast<uint32_t>(split) << 26;
    }

    // Solves every split of n pieces by counting back from the settled
    // positions. A move without capture keeps the piece count, a capture
    // lowers it, so a position that must capture (or cannot move) is
    // settled at once from the smaller tables; every other position keeps
    // the number of its moves whose outcome is not yet known to be a win
    // for the opponent. Each settled win or loss is then taken back one
    // quiet move at a time: a position that can move into a loss of the
    // opponent is won, a position all of whose moves lead to wins of the
    // opponent is lost. What is still open at the end is a draw.
    void SolvePieceCount(int n) {
        if (n > 5) throw std::invalid_argument("the reference solver stops at five pieces");
        std::vector<Split> splits;
        for (int white = 1; white < n; ++white)
            for (int wm = 0; wm <= white; ++wm)
                for (int bm = 0; bm <= n - white; ++bm) splits.push_back({white - wm, n - white - bm, wm, bm});
        std::vector<int> splitOfCode(7 * 7 * 7 * 7, -1);
        for (size_t i = 0; i < splits.size(); ++i) {
            const Split& sp = splits[i];
            splitOfCode[SplitCode(sp)] = static_cast<int>(i);
            tables_[SplitCode(sp)] = std::make_unique<Table>();
            for (auto& side : *tables_[SplitCode(sp)]) side.assign(KeyCount(sp), NotAPosition);
        }

        // Per split and side to move: the quiet moves of each open position
        // not yet known to lead to a win of the opponent.
        std::vector<Table> movesLeft(splits.size());
        std::vector<uint32_t> settled;  // wins and losses, in the order found
        std::vector<Move> moves;
        for (size_t i = 0; i < splits.size(); ++i) {
            const Split& sp = splits[i];
            Table& table = *tables_[SplitCode(sp)];
            for (auto& left : movesLeft[i]) left.assign(KeyCount(sp), 0);
            ForEachPlacement(sp[0], sp[1], sp[2], sp[3], [&](const Cells& cells) {
                const uint32_t key = Locate(cells).key;
                for (int sideIndex = 0; sideIndex < 2; ++sideIndex) {
                    const int side = sideIndex == 0 ? 1 : -1;
                    MoveGenerator(rules_, cells, side, moves);
                    Value v;
                    if (moves.empty()) {
                        v = rules_.giveAway ? Win : Loss;
                    } else if (moves[0].captured != 0) {
                        v = ValueByCaptures(cells, moves, side);
                    } else {
                        table[sideIndex][key] = Open;
                        movesLeft[i][sideIndex][key] = static_cast<uint8_t>(moves.size());
                        continue;
                    }
                    table[sideIndex][key] = v;
                    if (v != Draw) settled.push_back(Pack(key, sideIndex, static_cast<int>(i)));
                }
            });
        }

        for (size_t next = 0; next < settled.size(); ++next) {
            const uint32_t packed = settled[next];
            const int sideIndex = (packed >> 25) & 1;
            const int split = static_cast<int>(packed >> 26);
            const uint32_t key = packed & 0x1FFFFFF;
            const Value value = static_cast<Value>(tables_[SplitCode(splits[split])]->at(sideIndex)[key]);
            const int mover = sideIndex == 0 ? -1 : 1;  // the side that moved into the settled position
            ForEachQuietPredecessor(ListsOf(splits[split], key), mover, [&](const PieceLists& before) {
                const int code = SplitCode({before.counts[0], before.counts[1], before.counts[2], before.counts[3]});
                const int beforeSplit = splitOfCode[code];
                if (beforeSplit < 0) return;
                const uint32_t beforeKey = KeyOf(before.squares, before.counts);
                uint8_t& v = tables_[code]->at(1 - sideIndex)[beforeKey];
                // A settled position, or one whose side had to capture and
                // so does not have this move.
                if (v != Open) return;
                if (value == Loss) {
                    v = Win;
                } else if (--movesLeft[beforeSplit][1 - sideIndex][beforeKey] == 0) {
                    v = Loss;
                } else {
                    return;
                }
                settled.push_back(Pack(beforeKey, 1 - sideIndex, beforeSplit));
            });
        }
        for (const auto& sp : splits)
            for (auto& values : *tables_[SplitCode(sp)])
                for (uint8_t& v : values)
                    if (v == Open) v = Draw;
    }

    // A position as the ascending squares of each kind, in key order (white
    // kings, black kings, white men, black men).
    struct PieceLists {
        int8_t squares[4][8];
        int counts[4];
    };

    // The lists with the piece at index i of kind `from` taken off and a
    // piece of kind `to` put on square s.
    static PieceLists Moved(const PieceLists& lists, int from, int i, int to, int s) {
        PieceLists out = lists;
        for (int j = i + 1; j < out.counts[from]; ++j) out.squares[from][j - 1] = out.squares[from][j];
        --out.counts[from];
        int j = out.counts[to]++;
        while (j > 0 && out.squares[to][j - 1] > s) {
            out.squares[to][j] = out.squares[to][j - 1];
            --j;
        }
        out.squares[to][j] = static_cast<int8_t>(s);
        return out;
    }

    // Every position, with side to move, from which that side could have
    // reached `lists` by a move without capture: a king back along a diagonal
    // over empty squares, a man one step back, a king on its crowning row a
    // man one step back. A few of these may not really have that move (a
    // capture was compulsory there); the caller knows them as settled.
    template <typename Visit>
    void ForEachQuietPredecessor(const PieceLists& lists, int side, Visit visit) const {
        uint32_t occupied = 0;
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < lists.counts[k]; ++i) occupied |= 1u << lists.squares[k][i];
        const int kingKind = side > 0 ? 0 : 1, manKind = side > 0 ? 2 : 3;
        const int crownRow = side > 0 ? 0 : 7;
        for (int k : {kingKind, manKind}) {
            for (int i = 0; i < lists.counts[k]; ++i) {
                const int t = lists.squares[k][i];
                for (int d = 0; d < 4; ++d) {
                    if (k == kingKind) {
                        for (int f = Neighbour(t, d); f >= 0 && !(occupied >> f & 1); f = Neighbour(f, d)) {
                            visit(Moved(lists, k, i, k, f));
                            if (!rules_.flyingKings) break;
                        }
                    }
                    const bool backward = kDirRow[d] == side;
                    if (backward && (k == manKind || RowOf(t) == crownRow)) {
                        const int f = Neighbour(t, d);
                        if (f < 0 || occupied >> f & 1) continue;
                        visit(Moved(lists, k, i, manKind, f));
                    }
                }
            }
        }
    }

    // The position of a split's key: the inverse of KeyOf.
    static PieceLists ListsOf(const Split& split, uint32_t key) {
        uint32_t ranks[4];
        for (int k = 3; k >= 0; --k) {
            const uint32_t radix = Choose(Places(k), split[k]);
            ranks[k] = key % radix;
            key /= radix;
        }
        PieceLists lists;
        for (int k = 0; k < 4; ++k) {
            lists.counts[k] = split[k];
            uint32_t rank = ranks[k];
            int above = Places(k);  // the pieces found so far stand here and higher
            for (int i = split[k] - 1; i >= 0; --i) {
                // The highest v below `above` with C(v, i + 1) <= rank.
                int low = i, high = above - 1;
                while (low < high) {
                    const int mid = (low + high + 1) / 2;
                    if (Choose(mid, i + 1) <= rank)
                        low = mid;
                    else
                        high = mid - 1;
                }
                rank -= Choose(low, i + 1);
                lists.squares[k][i] = static_cast<int8_t>(low + Offset(k));
                above = low;
            }
        }
        return lists;
    }

    Rules rules_;

    std::vector<std::unique_ptr<Table>> tables_ = std::vector<std::unique_ptr<Table>>(7 * 7 * 7 * 7);
};

}  // namespace refsolver
