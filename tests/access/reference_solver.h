// A small, plain reference solver for the end-to-end tests of the access
// library: the win/loss/draw value of every position of up to four (or so)
// pieces, for either colour to move, under the rules of one rule set.
//
// It shares nothing with the generator or the library: positions are kept in
// real colours (white's men move towards squares 0..3, black's towards
// 28..31), with a move generator of its own on row/column coordinates, and
// values are found by repeated forward sweeps until nothing changes; what is
// still open then is a draw. Positions are stored under a plain base-32 key
// of their squares.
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
    for (int s = 0; s < 32; ++s)
        if (m.captured & (1u << s)) next[s] = Empty;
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
        int white = 0, black = 0;
        for (int8_t c : cells) {
            if (c > 0) ++white;
            if (c < 0) ++black;
        }
        const int mover = side > 0 ? white : black;
        const int other = side > 0 ? black : white;
        if (mover == 0) return rules_.giveAway ? Win : Loss;
        if (other == 0) return rules_.giveAway ? Loss : Win;
        const auto [table, key] = Locate(cells);
        if (!table) throw std::out_of_range("position outside the solved piece counts");
        return static_cast<Value>((*table)[side > 0 ? 0 : 1][key] & ~kQueued);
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

    // The table of a position's split and the position's key in it.
    std::pair<const Table*, uint32_t> Locate(const Cells& cells) const {
        int counts[4] = {0, 0, 0, 0};
        int8_t squares[4][8];
        for (int s = 0; s < 32; ++s) {
            if (cells[s] == Empty) continue;
            const int k = KindOf(cells[s]);
            if (counts[k] == 8) return {nullptr, 0};
            squares[k][counts[k]++] = static_cast<int8_t>(s);
        }
        const Table* table = tables_[SplitCode({counts[0], counts[1], counts[2], counts[3]})].get();
        return {table, KeyOf(squares, counts)};
    }

    // Kinds in key order: white kings, black kings, white men, black men.
    static int KindOf(int8_t c) { return c == WhiteKing ? 0 : c == BlackKing ? 1 : c == WhiteMan ? 2 : 3; }
    static constexpr int8_t kKinds[4] = {WhiteKing, BlackKing, WhiteMan, BlackMan};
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
        return static_cast<Value>((*table)[opponent > 0 ? 0 : 1][KeyOf(bySquare, counts)] & ~kQueued);
    }

    // Value of one position from its moves, or Open while a successor is.
    Value Evaluate(const Cells& cells, int side) const {
        std::vector<Move>& moves = scratch_;
        MoveGenerator(rules_, cells, side, moves);
        if (moves.empty()) return rules_.giveAway ? Win : Loss;
        int8_t squares[32], contents[32];
        int count = 0;
        for (int s = 0; s < 32; ++s) {
            if (cells[s] == Empty) continue;
            squares[count] = static_cast<int8_t>(s);
            contents[count++] = cells[s];
        }
        bool open = false, drawn = false;
        for (const Move& m : moves) {
            switch (SuccessorValue(squares, contents, count, m, -side)) {
                case Loss:
                    return Win;
                case Open:
                    open = true;
                    break;
                case Draw:
                    drawn = true;
                    break;
                default:
                    break;
            }
        }
        if (open) return Open;
        return drawn ? Draw : Loss;
    }

    // A position of the piece count being solved, packed: the key, the side
    // to move (bit 25) and the split's place in the list of splits (bits 26+).
    static uint32_t Pack(uint32_t key, int sideIndex, int split) {
        return key | static_cast<uint32_t>(sideIndex) << 25 | static_cast<uint32_t>(split) << 26;
    }

    // Solves every split of n pieces. Every position is evaluated once; after
    // that a position is evaluated again only when one of the positions its
    // moves lead to has been settled, until nothing changes. What is still
    // open then is a draw.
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
            Table& table = *tables_[SplitCode(sp)];
            for (auto& side : table) side.assign(KeyCount(sp), NotAPosition);
            ForEachPlacement(sp[0], sp[1], sp[2], sp[3], [&](const Cells& cells) {
                const uint32_t key = Locate(cells).second;
                table[0][key] = table[1][key] = Open;
            });
        }

        std::vector<uint32_t> settled;
        for (size_t i = 0; i < splits.size(); ++i) {
            Table& table = *tables_[SplitCode(splits[i])];
            for (int sideIndex = 0; sideIndex < 2; ++sideIndex) {
                std::vector<uint8_t>& values = table[sideIndex];
                for (uint32_t key = 0; key < values.size(); ++key) {
                    if (values[key] != Open) continue;
                    const Value v = Evaluate(CellsOf(splits[i], key), sideIndex == 0 ? 1 : -1);
                    if (v == Open) continue;
                    values[key] = v;
                    settled.push_back(Pack(key, sideIndex, static_cast<int>(i)));
                }
            }
        }

        std::vector<uint32_t> again;
        while (!settled.empty()) {
            // The positions from which a quiet move leads to a settled one.
            again.clear();
            for (uint32_t packed : settled) {
                const int sideIndex = (packed >> 25) & 1;
                const Cells cells = CellsOf(splits[packed >> 26], packed & 0x1FFFFFF);
                ForEachQuietPredecessor(cells, sideIndex == 0 ? -1 : 1, [&](const Cells& before) {
                    const auto [table, key] = Locate(before);
                    const int split = splitOfCode[SplitCode(SplitOf(before))];
                    if (!table || split < 0) return;
                    uint8_t& v = const_cast<Table*>(table)->at(1 - sideIndex)[key];
                    if (v != Open) return;
                    v = kQueued;
                    again.push_back(Pack(key, 1 - sideIndex, split));
                });
            }
            settled.clear();
            for (uint32_t packed : again) {
                const int sideIndex = (packed >> 25) & 1;
                const uint32_t key = packed & 0x1FFFFFF;
                const int split = static_cast<int>(packed >> 26);
                uint8_t& v = tables_[SplitCode(splits[split])]->at(sideIndex)[key];
                v = Open;
                const Value value = Evaluate(CellsOf(splits[split], key), sideIndex == 0 ? 1 : -1);
                if (value == Open) continue;
                v = value;
                settled.push_back(packed);
            }
        }
        for (const auto& sp : splits)
            for (auto& values : *tables_[SplitCode(sp)])
                for (uint8_t& v : values)
                    if (v == Open) v = Draw;
    }

    static Split SplitOf(const Cells& cells) {
        Split sp{0, 0, 0, 0};
        for (int8_t c : cells) {
            if (c == WhiteKing) ++sp[0];
            if (c == BlackKing) ++sp[1];
            if (c == WhiteMan) ++sp[2];
            if (c == BlackMan) ++sp[3];
        }
        return sp;
    }

    // Every position, with side to move, from which that side could have
    // reached cells by a move without capture: a king back along a diagonal
    // over empty squares, a man one step back, a king on its crowning row a
    // man one step back. A few of these may not really have that move (a
    // capture was compulsory there); they are evaluated like any other.
    template <typename Visit>
    void ForEachQuietPredecessor(const Cells& cells, int side, Visit visit) const {
        const int crownRow = side > 0 ? 0 : 7;
        for (int t = 0; t < 32; ++t) {
            if (cells[t] * side <= 0) continue;
            const bool king = cells[t] * side == 2;
            for (int d = 0; d < 4; ++d) {
                const bool backward = kDirRow[d] == side;
                if (king) {
                    for (int f = Neighbour(t, d); f >= 0 && cells[f] == Empty; f = Neighbour(f, d)) {
                        Cells before = cells;
                        before[f] = cells[t];
                        before[t] = Empty;
                        visit(before);
                        if (!rules_.flyingKings) break;
                    }
                }
                if (backward && (!king || RowOf(t) == crownRow)) {
                    const int f = Neighbour(t, d);
                    if (f < 0 || cells[f] != Empty) continue;
                    Cells before = cells;
                    before[f] = static_cast<int8_t>(side > 0 ? WhiteMan : BlackMan);
                    before[t] = Empty;
                    visit(before);
                }
            }
        }
    }

    static constexpr uint8_t kQueued = 0x80;

    static Cells CellsOf(const Split& split, uint32_t key) {
        uint32_t ranks[4];
        for (int k = 3; k >= 0; --k) {
            const uint32_t radix = Choose(Places(k), split[k]);
            ranks[k] = key % radix;
            key /= radix;
        }
        Cells cells{};
        for (int k = 0; k < 4; ++k) {
            uint32_t rank = ranks[k];
            for (int i = split[k] - 1; i >= 0; --i) {
                int v = i;
                while (Choose(v + 1, i + 1) <= rank) ++v;
                rank -= Choose(v, i + 1);
                cells[v + Offset(k)] = kKinds[k];
            }
        }
        return cells;
    }

    Rules rules_;
    mutable std::vector<Move> scratch_;

    std::vector<std::unique_ptr<Table>> tables_ = std::vector<std::unique_ptr<Table>>(7 * 7 * 7 * 7);
};

}  // namespace refsolver
