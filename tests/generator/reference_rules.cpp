// Reference rules and solver for the generator's tests (see the header).
#include "reference_rules.h"

#include <assert.h>

#include <algorithm>
#include <stdexcept>

namespace ref {

namespace {

// Squares are numbered 0..31, four to a row, and row 0 is where white men are crowned, since men
// only move toward lower rows here.
int RowOf(int s) { return s / 4; }
// Even rows use the odd columns and odd rows the even ones, so square 0 lies at column 1 and
// square 4 at column 0.
int ColOf(int s) { return RowOf(s) % 2 == 0 ? 2 * (s % 4) + 1 : 2 * (s % 4); }
// The square at row r, column c, or -1 off the board or on a light square.
int SquareAt(int r, int c) {
    if (r < 0 || r > 7 || c < 0 || c > 7 || (r + c) % 2 == 0) return -1;
    // The inverse of RowOf and ColOf: row 1, column 2 gives 4 + 1 = 5.
    return r * 4 + c / 2;
}
// Moves `times` steps along one direction. Step(0, 1, 1) is row 1, column 2, square 5; Step(0, 1,
// 1, 2) is row 2, column 3, square 9; any step from row 0 with a row delta of -1 gives -1.
int Step(int s, int dr, int dc, int times = 1) { return SquareAt(RowOf(s) + dr * times, ColOf(s) + dc * times); }

// The row delta comes first; the two directions with -1 lead toward row 0, white's forward
// direction.
const int kDirs[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

bool IsWhite(char c) { return c == 'w' || c == 'W'; }
bool IsBlack(char c) { return c == 'b' || c == 'B'; }
bool IsKing(char c) { return c == 'W' || c == 'B'; }

// Kings move and take along whole diagonals in every rule set except English checkers.
bool Flying(const Rules& r) { return r.moves != Moves::Checkers; }

// One complete capture sequence by one white piece; taken is a bit mask of the squares whose
// pieces it removes.
struct Capture {
    int from, to;
    uint32_t taken;  // squares
    bool king;       // the piece is a king at the end
};

// Jumps open to a piece on cur (lifted board b: the mover is off its origin,
// pieces taken so far still stand), as (piece taken, landing square) pairs.
void JumpsFrom(const Position& b, int cur, bool king, uint32_t taken, const Rules& rules,
               std::vector<std::pair<int, int>>* out) {
    out->clear();
    for (const auto& d : kDirs) {
        // Outside English checkers, men also take backward; a white man's forward direction is
        // d[0] < 0.
        if (!king && rules.moves == Moves::Checkers && d[0] > 0) continue;  // men take forward only
        if (king && Flying(rules)) {
            int s = Step(cur, d[0], d[1]);
            while (s >= 0 && b.sq[s] == '.') s = Step(s, d[0], d[1]);
            // Taken pieces still stand on b, so they block the line: a piece is never jumped
            // twice, and no jump passes over one already taken.
            if (s < 0 || !IsBlack(b.sq[s]) || (taken >> s & 1)) continue;
            // Every empty square behind the taken piece, up to the next piece or the board's edge,
            // is a landing square.
            for (int l = Step(s, d[0], d[1]); l >= 0 && b.sq[l] == '.'; l = Step(l, d[0], d[1]))
                out->push_back({s, l});
        } else {
            // A short jump needs an untaken black piece on the next square and an empty square
            // right behind it.
            const int over = Step(cur, d[0], d[1]);
            const int land = Step(cur, d[0], d[1], 2);
            if (over < 0 || land < 0 || !IsBlack(b.sq[over]) || (taken >> over & 1) || b.sq[land] != '.') continue;
            out->push_back({over, land});
        }
    }
}

void ExtendCapture(const Position& b, int from, int cur, bool king, uint32_t taken, const Rules& rules,
                   std::vector<Capture>* out) {
    // Builds complete sequences by recursion. When no further jump exists, the sequence so far is
    // one result; at the first call (taken 0) that is the piece standing still, which Captures
    // removes.
    std::vector<std::pair<int, int>> jumps;
    JumpsFrom(b, cur, king, taken, rules, &jumps);
    if (jumps.empty()) {
        out->push_back({from, cur, taken, king});
        return;
    }
    // Group the jumps by the piece taken: a king must land where it can take
    // again if any landing square over that piece allows it.
    std::vector<std::pair<int, int>> next;
    for (size_t i = 0; i < jumps.size(); ++i) {
        const int over = jumps[i].first;
        bool seenBefore = false;
        // Each taken piece is handled once, at its first jump in the list.
        for (size_t j = 0; j < i; ++j) seenBefore |= jumps[j].first == over;
        if (seenBefore) continue;
        std::vector<int> landings, continuing;
        for (const auto& jm : jumps)
            if (jm.first == over) landings.push_back(jm.second);
        for (int l : landings) {
            // A Russian man reaching row 0 during a capture goes on as a king, so its further
            // jumps are checked as a king's.
            bool crowned = king || (rules.moves == Moves::Russian && RowOf(l) == 0);
            JumpsFrom(b, l, crowned, taken | (1u << over), rules, &next);
            if (!next.empty()) continuing.push_back(l);
        }
        // If no landing square allows another jump, every landing square ends the move.
        const std::vector<int>& allowed = continuing.empty() ? landings : continuing;
        for (int l : allowed) {
            const uint32_t t = taken | (1u << over);
            // An English checkers man that reaches row 0 is crowned and its move stops there.
            if (!king && RowOf(l) == 0 && rules.moves == Moves::Checkers) {
                out->push_back({from, l, t, true});  // crowned: the move ends here
                continue;
            }
            const bool nowKing = king || (rules.moves == Moves::Russian && RowOf(l) == 0);
            ExtendCapture(b, from, l, nowKing, t, rules, out);
        }
    }
}

// Each white piece is lifted before its sequences are built, so its own origin counts as empty and
// a king may pass over or land on it.
std::vector<Capture> Captures(const Position& p, const Rules& rules) {
    std::vector<Capture> caps;
    for (int s = 0; s < 32; ++s) {
        if (!IsWhite(p.sq[s])) continue;
        Position b = p;
        b.sq[s] = '.';
        ExtendCapture(b, s, s, IsKing(p.sq[s]), 0, rules, &caps);
    }
    // Starting captures only: a "capture" that took nothing is no capture.
    caps.erase(std::remove_if(caps.begin(), caps.end(), [](const Capture& c) { return c.taken == 0; }), caps.end());
    // Brazilian rules keep only the sequences that take the most pieces: with sequences taking 2
    // and 1 pieces, only the first remains.
    if (rules.moves == Moves::Brazil && !caps.empty()) {
        int best = 0;
        for (const Capture& c : caps) best = std::max(best, __builtin_popcount(c.taken));
        caps.erase(std::remove_if(caps.begin(), caps.end(),
                                  [&](const Capture& c) { return __builtin_popcount(c.taken) < best; }),
                   caps.end());
    }
    return caps;
}

// Non-capturing moves of the white piece on s as destination squares.
std::vector<int> QuietTargets(const Position& p, int s, const Rules& rules) {
    std::vector<int> out;
    const bool king = IsKing(p.sq[s]);
    for (const auto& d : kDirs) {
        // Men step forward only, toward row 0, in every rule set.
        if (!king && d[0] > 0) continue;
        for (int t = Step(s, d[0], d[1]); t >= 0 && p.sq[t] == '.'; t = Step(t, d[0], d[1])) {
            out.push_back(t);
            // One square, unless the piece is a flying king, which goes on until a piece or the
            // edge stops it.
            if (!king || !Flying(rules)) break;
        }
    }
    return out;
}

}  // namespace

Position EmptyPosition() {
    Position p;
    // '.' marks an empty square, which every function here tests for.
    p.sq.fill('.');
    return p;
}

Position PositionFromText(const char* text) {
    Position p;
    // Reads exactly 32 characters without checking them; text must hold at least that many.
    for (int i = 0; i < 32; ++i) p.sq[i] = text[i];
    return p;
}

std::string PositionText(const Position& p) { return std::string(p.sq.begin(), p.sq.end()); }

// Square i goes to 31 - i, so row r becomes row 7 - r, and the colours swap: a black man on 27
// becomes a white man on 4. A position with black to move becomes the same position seen with
// white to move.
Position Flip(const Position& p) {
    Position f;
    for (int i = 0; i < 32; ++i) {
        const char c = p.sq[i];
        f.sq[31 - i] = c == 'w' ? 'b' : c == 'W' ? 'B' : c == 'b' ? 'w' : c == 'B' ? 'W' : '.';
    }
    return f;
}

bool HasCapture(const Position& p, const Rules& rules) { return !Captures(p, rules).empty(); }

// Captures are compulsory: when any exists, only capture results are returned. The results still
// have black to move and are not turned round.
std::vector<Position> Successors(const Position& p, const Rules& rules) {
    std::vector<Position> out;
    const std::vector<Capture> caps = Captures(p, rules);
    if (!caps.empty()) {
        for (const Capture& c : caps) {
            Position q = p;
            // A piece ending on row 0 is crowned; a Russian man crowned during its jumps is
            // already marked king in c.king.
            const bool king = c.king || RowOf(c.to) == 0;
            q.sq[c.from] = '.';
            for (int s = 0; s < 32; ++s)
                if (c.taken >> s & 1) q.sq[s] = '.';
            q.sq[c.to] = king ? 'W' : 'w';
            out.push_back(q);
        }
    } else {
        for (int s = 0; s < 32; ++s) {
            if (!IsWhite(p.sq[s])) continue;
            for (int t : QuietTargets(p, s, rules)) {
                Position q = p;
                q.sq[s] = '.';
                // A man moving onto row 0 is crowned.
                q.sq[t] = (p.sq[s] == 'W' || RowOf(t) == 0) ? 'W' : 'w';
                out.push_back(q);
            }
        }
    }
    // Different sequences can end in the same position; sorting and unique leave each successor
    // once.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Positions with black to move from which a black non-capturing move leads to p. Flipping lets
// QuietTargets, written for white, serve for black; the piece moved back keeps its kind.
std::vector<Position> QuietPredecessorsOfBlack(const Position& p, const Rules& rules) {
    // Seen from black: flip, take back a white quiet move, flip again.
    const Position f = Flip(p);
    std::vector<Position> out;
    for (int b = 0; b < 32; ++b) {
        if (!IsWhite(f.sq[b])) continue;
        if (f.sq[b] == 'w' && RowOf(b) == 0) continue;  // a man there would have been crowned
        for (int a = 0; a < 32; ++a) {
            if (f.sq[a] != '.') continue;
            Position q = f;
            q.sq[a] = f.sq[b];
            q.sq[b] = '.';
            if (q.sq[a] == 'w' && RowOf(a) == 0) continue;  // no man stands on its crowning row
            // The candidate counts only if the piece on a could reach b in that position, which
            // for a flying king also requires the squares between to be empty.
            const std::vector<int> targets = QuietTargets(q, a, rules);
            if (std::find(targets.begin(), targets.end(), b) != targets.end()) out.push_back(Flip(q));
        }
    }
    // Each (b, a) pair gives a different position, so no duplicates arise.
    std::sort(out.begin(), out.end());
    return out;
}

// Counts in the order white kings, black kings, white men, black men, the order of the solver's
// splits.
std::array<int, 4> KindCounts(const Position& p) {
    std::array<int, 4> k{};
    for (char c : p.sq) {
        if (c == 'W') ++k[0];
        if (c == 'B') ++k[1];
        if (c == 'w') ++k[2];
        if (c == 'b') ++k[3];
    }
    return k;
}

// ---- Solver -------------------------------------------------------------------

namespace {

// w 0, W 1, b 2, B 3; any other character also gives 3, so callers pass only occupied squares.
int KindCode(char c) { return c == 'w' ? 0 : c == 'W' ? 1 : c == 'b' ? 2 : 3; }

// The pieces' (square, kind) codes in square order, 7 bits each.
uint32_t KeyOf(const Position& p) {
    // The i-th piece in square order fills bits 7i..7i+6, and the largest code, 31*4+3 = 127,
    // fits. A white man on 5 and a black king on 20 give 20 | 83 << 7 = 10644.
    uint32_t key = 0;
    int i = 0;
    for (int s = 0; s < 32; ++s)
        if (p.sq[s] != '.') key |= static_cast<uint32_t>(s * 4 + KindCode(p.sq[s])) << (7 * i++);
    return key;
}

// n tells how many 7-bit fields to read back into pieces.
Position PositionOfKey(uint32_t key, int n) {
    static const char kKinds[4] = {'w', 'W', 'b', 'B'};
    Position p = EmptyPosition();
    for (int i = 0; i < n; ++i) {
        const uint32_t code = (key >> (7 * i)) & 127;
        p.sq[code / 4] = kKinds[code % 4];
    }
    return p;
}

int PieceCount(const Position& p) {
    int n = 0;
    for (char c : p.sq) n += c != '.';
    return n;
}

// A successor (black to move) turned round so that the side to move is
// white again: its counts by kind (as KindCounts), its piece count and its
// key, in one pass over the squares. The same as Flip followed by
// KindCounts, PieceCount and KeyOf.
struct Turned {
    std::array<int, 4> kinds;
    int pieces;
    uint32_t key;
};

// Reading squares from 31 down yields the pieces in ascending order of the turned square, so the
// key equals KeyOf(Flip(p)).
Turned TurnedRound(const Position& p) {
    Turned t{{0, 0, 0, 0}, 0, 0};
    for (int s = 0; s < 32; ++s) {  // s: the square in the turned position
        const char c = p.sq[31 - s];
        if (c == '.') continue;
        const char turned = c == 'w' ? 'b' : c == 'W' ? 'B' : c == 'b' ? 'w' : 'W';
        t.key |= static_cast<uint32_t>(s * 4 + KindCode(turned)) << (7 * t.pieces++);
        ++t.kinds[turned == 'W' ? 0 : turned == 'B' ? 1 : turned == 'w' ? 2 : 3];
    }
    return t;
}

// The place of each key of a class in its sorted list: the keys sharing
// their highest 14 bits (the pieces on the two highest squares) are found
// through a table of 2^14 starts, then by a binary search among those few.
class KeyPlaces {
public:
    KeyPlaces(const std::vector<uint32_t>& sortedKeys, int n)
        : keys_(sortedKeys), shift_(7 * (n - 2)), start_((size_t(1) << 14) + 1) {
        size_t i = 0;
        for (uint32_t top = 0; top < start_.size(); ++top) {
            while (i < keys_.size() && (keys_[i] >> shift_) < top) ++i;
            start_[top] = static_cast<uint32_t>(i);
        }
    }
    uint32_t operator()(uint32_t key) const {
        const uint32_t top = key >> shift_;
        const auto first = keys_.begin() + start_[top], last = keys_.begin() + start_[top + 1];
        const auto it = std::lower_bound(first, last, key);
        // The key must be in the list; only the assert checks this.
        assert(it != last && *it == key);
        return static_cast<uint32_t>(it - keys_.begin());
    }

private:
    const std::vector<uint32_t>& keys_;
    int shift_;
    std::vector<uint32_t> start_;
};

// Every placement of a split (white men on 4..31, black men on 0..27).
void EnumerateSplit(const std::array<int, 4>& k, std::vector<uint32_t>* keys) {
    const char kind[4] = {'W', 'B', 'w', 'b'};
    Position p = EmptyPosition();
    // Kinds are placed in the order W, B, w, b, each kind on ascending squares starting at from,
    // so identical pieces are placed once per set of squares: one white king and one black king
    // give 32 * 31 = 992 placements.
    auto place = [&](auto& self, int kindIndex, int left, int from) -> void {
        if (kindIndex == 4) {
            keys->push_back(KeyOf(p));
            return;
        }
        if (left == 0) {
            self(self, kindIndex + 1, kindIndex + 1 < 4 ? k[kindIndex + 1] : 0, 0);
            return;
        }
        // White men never stand on row 0 (squares 0..3) and black men never on row 7 (28..31).
        const int lo = kind[kindIndex] == 'w' ? 4 : 0, hi = kind[kindIndex] == 'b' ? 27 : 31;
        for (int s = std::max(from, lo); s <= hi; ++s) {
            if (p.sq[s] != '.') continue;
            p.sq[s] = kind[kindIndex];
            self(self, kindIndex, left - 1, s + 1);
            p.sq[s] = '.';
        }
    };
    place(place, 0, k[0], 0);
}

}  // namespace

Solver::Solver(Rules rules, int maxPieces, bool withPlies)
    : rules_(rules), maxPieces_(maxPieces), values_(maxPieces + 1), withPlies_(withPlies) {
    // Each n-piece table keeps 2 bits for each of the 2^(7n) possible keys, four to a byte: 2^21 /
    // 4 = 524288 bytes for three pieces. 0xFF sets every field to 3.
    for (int n = 2; n <= maxPieces; ++n) values_[n].assign((size_t(1) << (7 * n)) / 4, 0xFF);
    if (withPlies) {
        // Ply tables hold one entry per possible key and are allowed only up to three pieces.
        if (maxPieces > 3) throw std::invalid_argument("reference: plies kept up to three pieces");
        plies_.resize(maxPieces + 1);
        for (int n = 2; n <= maxPieces; ++n) plies_[n].assign(size_t(1) << (7 * n), 0);
    }
}

int Solver::PliesOf(const Position& p) const {
    const int n = PieceCount(p);
    // Throws when plies are not kept or the piece count lies outside 2..maxPieces.
    if (!withPlies_ || n < 2 || n > maxPieces_) throw std::out_of_range("piece count");
    return plies_[n][KeyOf(p)];
}

// Plies to the end for one class whose values are known: positions are
// finished in increasing order of their plies (a bucket queue), a win at one
// more than its quickest lost successor, a loss at one more than its slowest
// won successor once all of them are finished.
void Solver::SolvePlies(int n, const std::vector<uint32_t>& keys, const std::vector<std::array<int, 4>>& splits) {
    const size_t count = keys.size();
    const KeyPlaces idOf(keys, n);
    auto inClass = [&](const std::array<int, 4>& k) {
        return std::find(splits.begin(), splits.end(), k) != splits.end();
    };
    // A win's plies stay kOpen until a lost successor of it is finished.
    constexpr int kOpen = 1 << 30;
    std::vector<uint8_t> value(count), done(count, 0);
    std::vector<int> tentative(count, kOpen), slowest(count, 0), left(count, 0);
    std::vector<uint32_t> edgeStart(count + 1, 0), edges;
    std::vector<std::vector<uint32_t>> buckets;
    auto push = [&](uint32_t id, int d) {
        if (buckets.size() <= static_cast<size_t>(d)) buckets.resize(d + 1);
        buckets[d].push_back(id);
    };
    // Draws get no plies. Successors outside the class belong to classes solved earlier, whose
    // plies are already final.
    for (size_t id = 0; id < count; ++id) {
        edgeStart[id] = static_cast<uint32_t>(edges.size());
        value[id] = Stored(n, keys[id]);
        if (value[id] != Win && value[id] != Loss) continue;
        int quickest = kOpen;
        for (const Position& s : Successors(PositionOfKey(keys[id], n), rules_)) {
            const Turned f = TurnedRound(s);
            Value v;
            int plies = 0;
            // The opponent has no piece left, counted as 0 plies: under normal rules, a move
            // taking black's last piece makes a win in 1 ply.
            if (f.kinds[0] + f.kinds[2] == 0) {
                v = rules_.giveAway ? Win : Loss;
            } else if (f.pieces == n && inClass(f.kinds)) {
                // A successor in the class gets its plies later, through the predecessor lists.
                edges.push_back(idOf(f.key));
                continue;
            } else {
                v = Stored(f.pieces, f.key);
                plies = plies_[f.pieces][f.key];
            }
            if (v == Loss) quickest = std::min(quickest, plies + 1);
            if (v == Win) slowest[id] = std::max(slowest[id], plies + 1);
        }
        if (value[id] == Win) {
            tentative[id] = quickest;
            if (quickest < kOpen) push(static_cast<uint32_t>(id), quickest);
        } else {
            // A loss waits for every successor in its class; all of them are wins for the
            // opponent, since a lost position has no drawn or lost successor.
            left[id] = static_cast<int>(edges.size() - edgeStart[id]);
            if (left[id] == 0) {
                tentative[id] = slowest[id];
                push(static_cast<uint32_t>(id), slowest[id]);
            }
        }
    }
    edgeStart[count] = static_cast<uint32_t>(edges.size());
    std::vector<uint32_t> predStart(count + 1, 0), preds(edges.size());
    // Predecessor lists by counting sort: count the edges into each id, prefix sums give each id's
    // start, and the fill cursors place them.
    for (uint32_t e : edges) ++predStart[e + 1];
    for (size_t i = 0; i < count; ++i) predStart[i + 1] += predStart[i];
    std::vector<uint32_t> fill(predStart.begin(), predStart.end() - 1);
    for (size_t id = 0; id < count; ++id)
        for (uint32_t e = edgeStart[id]; e < edgeStart[id + 1]; ++e) preds[fill[edges[e]]++] = static_cast<uint32_t>(id);

    // buckets.size() is read again on each pass, since push adds buckets. Every push goes to d + 1
    // or later, so the bucket being read never grows.
    for (size_t d = 0; d < buckets.size(); ++d) {
        for (size_t k = 0; k < buckets[d].size(); ++k) {
            const uint32_t id = buckets[d][k];
            // A win pushed again with fewer plies leaves its older entry behind; that stale entry
            // is skipped here.
            if (done[id] || tentative[id] != static_cast<int>(d)) continue;
            done[id] = 1;
            plies_[n][keys[id]] = static_cast<uint16_t>(d);
            for (uint32_t e = predStart[id]; e < predStart[id + 1]; ++e) {
                const uint32_t p = preds[e];
                if (done[p]) continue;
                // A winning predecessor of a finished loss can win one ply after it, if that is
                // quicker than what it has so far.
                if (value[p] == Win && value[id] == Loss && static_cast<int>(d) + 1 < tentative[p]) {
                    tentative[p] = static_cast<int>(d) + 1;
                    push(p, tentative[p]);
                } else if (value[p] == Loss && value[id] == Win) {
                    slowest[p] = std::max(slowest[p], static_cast<int>(d) + 1);
                    if (--left[p] == 0) {
                        tentative[p] = slowest[p];
                        push(p, slowest[p]);
                    }
                }
            }
        }
    }
    // A win or loss never finished means the values and the plies disagree.
    for (size_t id = 0; id < count; ++id)
        if ((value[id] == Win || value[id] == Loss) && !done[id]) throw std::logic_error("reference: plies not found");
}

void Solver::Store(int n, uint32_t key, Value v) {
    // Two bits per key: key 10644 lives in byte 2661 at shift 0; the old field is cleared before
    // the new value is set.
    uint8_t& b = values_[n][key >> 2];
    const int shift = (key & 3) * 2;
    b = static_cast<uint8_t>((b & ~(3 << shift)) | (v << shift));
}

Value Solver::Stored(int n, uint32_t key) const { return Value((values_[n][key >> 2] >> ((key & 3) * 2)) & 3); }

Value Solver::ValueOf(const Position& p) const {
    const int n = PieceCount(p);
    // Throws when the piece count lies outside 2..maxPieces.
    if (n < 2 || n > maxPieces_) throw std::out_of_range("piece count");
    return Stored(n, KeyOf(p));
}

void Solver::Solve() {
    // Piece counts rise so that the tables captures lead to exist before they are read.
    for (int n = 2; n <= maxPieces_; ++n) {
        // Classes of a split and its twin; quiet moves stay inside a class,
        // crowning leads to a class with fewer men, captures to fewer pieces.
        for (int men = 0; men <= n; ++men) {
            for (int wm = 0; wm <= men; ++wm) {
                const int bm = men - wm;
                for (int wk = 0; wk <= n - men; ++wk) {
                    const int bk = n - men - wk;
                    // A side without pieces has no table position.
                    if (wk + wm == 0 || bk + bm == 0) continue;
                    const std::array<int, 4> split{wk, bk, wm, bm}, twin{bk, wk, bm, wm};
                    // Of a split and its twin, only the one that is lexicographically smaller goes
                    // on: {1,2,0,0} is solved together with {2,1,0,0}, and {2,1,0,0} is skipped.
                    if (twin < split) continue;  // handled with its twin
                    std::vector<std::array<int, 4>> splits{split};
                    if (twin != split) splits.push_back(twin);
                    SolveClass(n, splits);
                }
            }
        }
    }
}

// Retrograde analysis over the positions of the class, ids being places in the sorted key list.
void Solver::SolveClass(int n, const std::vector<std::array<int, 4>>& splits) {
    std::vector<uint32_t> keys;
    for (const auto& s : splits) EnumerateSplit(s, &keys);
    std::sort(keys.begin(), keys.end());
    const size_t count = keys.size();
    const KeyPlaces idOf(keys, n);
    auto inClass = [&](const std::array<int, 4>& k) {
        return std::find(splits.begin(), splits.end(), k) != splits.end();
    };

    std::vector<uint8_t> value(count, Unknown);
    std::vector<uint32_t> left(count, 0);  // successors inside the class not yet won for the opponent
    std::vector<uint8_t> drawOpen(count, 0);
    std::vector<uint32_t> edgeStart(count + 1, 0);
    std::vector<uint32_t> edges;  // successors inside the class, by position
    std::vector<size_t> queue;

    for (size_t id = 0; id < count; ++id) {
        edgeStart[id] = static_cast<uint32_t>(edges.size());
        const Position p = PositionOfKey(keys[id], n);
        const std::vector<Position> succ = Successors(p, rules_);
        if (succ.empty()) {
            // No legal move: a loss, or a win under give-away rules.
            value[id] = rules_.giveAway ? Win : Loss;
            queue.push_back(id);
            continue;
        }
        bool win = false, draw = false;
        const size_t firstEdge = edges.size();
        for (const Position& s : succ) {
            const Turned f = TurnedRound(s);  // the opponent to move
            Value v;
            if (f.kinds[0] + f.kinds[2] == 0) {
                v = rules_.giveAway ? Win : Loss;  // no piece: no move
            } else if (f.pieces == n && inClass(f.kinds)) {
                // Successors in the class become edges; their values are not known yet.
                edges.push_back(idOf(f.key));
                continue;
            } else {
                v = Stored(f.pieces, f.key);
                // Relies on the order kept by Solve.
                if (v == Unknown) throw std::logic_error("reference: successor not solved yet");
            }
            if (v == Loss) win = true;
            if (v == Draw) draw = true;
        }
        // One lost successor makes a win; its edges in the class are dropped, so it appears in no
        // predecessor list.
        if (win) {
            edges.resize(firstEdge);
            value[id] = Win;
            queue.push_back(id);
            continue;
        }
        left[id] = static_cast<uint32_t>(edges.size() - firstEdge);
        drawOpen[id] = draw;
        // With no successor in the class, a drawn successor makes a draw, otherwise a loss. Draws
        // are not queued, since only wins and losses update predecessors.
        if (left[id] == 0) {
            value[id] = draw ? Draw : Loss;
            if (!draw) queue.push_back(id);
        }
    }
    edgeStart[count] = static_cast<uint32_t>(edges.size());

    // Predecessor lists inside the class.
    std::vector<uint32_t> predStart(count + 1, 0), preds(edges.size());
    for (uint32_t e : edges) ++predStart[e + 1];
    for (size_t i = 0; i < count; ++i) predStart[i + 1] += predStart[i];
    std::vector<uint32_t> fill(predStart.begin(), predStart.end() - 1);
    for (size_t id = 0; id < count; ++id)
        for (uint32_t e = edgeStart[id]; e < edgeStart[id + 1]; ++e) preds[fill[edges[e]]++] = static_cast<uint32_t>(id);

    // The queue grows while it is read; head walks through it in order.
    for (size_t head = 0; head < queue.size(); ++head) {
        const size_t q = queue[head];
        for (uint32_t e = predStart[q]; e < predStart[q + 1]; ++e) {
            const uint32_t p = preds[e];
            if (value[p] != Unknown) continue;
            if (value[q] == Loss) {
                value[p] = Win;
                queue.push_back(p);
            } else if (--left[p] == 0) {
                value[p] = drawOpen[p] ? Draw : Loss;
                if (value[p] == Loss) queue.push_back(p);
            }
        }
    }
    // Positions still unknown lie on cycles where neither side can force a result, and they are
    // stored as draws.
    for (size_t id = 0; id < count; ++id) Store(n, keys[id], value[id] == Unknown ? Draw : Value(value[id]));
    // Plies come after this class's values are stored, because SolvePlies reads them through
    // Stored.
    if (withPlies_) SolvePlies(n, keys, splits);
}

}  // namespace ref
